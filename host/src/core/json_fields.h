// Reading and writing of records that list their members with a visitFields function.
//
// A record type R declares `template <class V> void visitFields(V& v, R& r)` calling
// `v("memberName", r.member)` for each member in its written order. Reading checks every member:
// required members must be present with the right type; std::optional members may be absent or
// null. Numbers: double takes any JSON number, std::uint64_t only non-negative integers,
// std::int32_t only integers in the signed 32-bit range.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "core/json.h"
#include "core/result.h"

namespace veltumo {

// Raised while reading a record; turned into an error value by readRecord.
class FieldError : public std::exception {
 public:
  FieldError(std::string field, std::string problem)
      : field_(std::move(field)), problem_(std::move(problem)), text_(describe()) {}
  const std::string& field() const { return field_; }
  const std::string& problem() const { return problem_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string describe() const { return "field \"" + field_ + "\" " + problem_; }
  std::string field_;
  std::string problem_;
  std::string text_;
};

struct FieldProbe {
  template <class U>
  void operator()(const char* /*name*/, U& /*member*/) {}
};

template <class R>
concept Record = requires(FieldProbe& probe, R& record) {
  visitFields(probe, record);
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

inline std::string memberPath(const std::string& parent, const char* name) {
  return parent.empty() ? std::string(name) : parent + "." + name;
}

void readValue(const Json& json, const std::string& path, bool& out);
void readValue(const Json& json, const std::string& path, std::string& out);
void readValue(const Json& json, const std::string& path, double& out);
void readValue(const Json& json, const std::string& path, std::uint64_t& out);
void readValue(const Json& json, const std::string& path, std::int32_t& out);
template <Record R>
void readValue(const Json& json, const std::string& path, R& out);

inline Json writeValue(bool value) {
  return value;
}
inline Json writeValue(const std::string& value) {
  return value;
}
inline Json writeValue(double value) {
  return value;
}
inline Json writeValue(std::uint64_t value) {
  return value;
}
inline Json writeValue(std::int32_t value) {
  return value;
}
template <Record R>
Json writeValue(const R& record);

class ReadVisitor {
 public:
  ReadVisitor(const Json& object, const std::string& path) : object_(object), path_(path) {}

  template <class U>
  void operator()(const char* name, U& member) {
    const std::string path = memberPath(path_, name);
    auto found = object_.find(name);
    if constexpr (IsOptional<U>::value) {
      if (found == object_.end() || found->is_null()) {
        member.reset();
        return;
      }
      typename U::value_type value{};
      readValue(*found, path, value);
      member = std::move(value);
    } else {
      if (found == object_.end()) {
        throw FieldError(path, "is missing");
      }
      readValue(*found, path, member);
    }
  }

 private:
  const Json& object_;
  const std::string& path_;
};

class WriteVisitor {
 public:
  explicit WriteVisitor(Json& object) : object_(object) {}

  template <class U>
  void operator()(const char* name, const U& member) {
    if constexpr (IsOptional<U>::value) {
      object_[name] = member ? writeValue(*member) : Json(nullptr);
    } else {
      object_[name] = writeValue(member);
    }
  }

 private:
  Json& object_;
};

template <Record R>
void readValue(const Json& json, const std::string& path, R& out) {
  if (!json.is_object()) {
    throw FieldError(path, "must be an object");
  }
  ReadVisitor visitor(json, path);
  visitFields(visitor, out);
}

template <Record R>
Json writeValue(const R& record) {
  Json object = Json::object();
  WriteVisitor visitor(object);
  // visitFields takes a mutable record so that one list serves reading and writing; the
  // write visitor only reads the members.
  visitFields(visitor, const_cast<R&>(record));
  return object;
}

// Reads a record from a JSON object. The error names the first refused member by its dotted path
// below `path`, e.g. `field "sync.snapshot.sessionKey" is missing`.
template <Record R>
Result<R> readRecord(const Json& json, const std::string& path = {}) {
  R record{};
  try {
    readValue(json, path, record);
  } catch (const FieldError& error) {
    return Err(error.what());
  }
  return record;
}

template <Record R>
Json toJson(const R& record) {
  return writeValue(record);
}

}  // namespace veltumo
