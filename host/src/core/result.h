// Errors as values at module seams: a Result holds either a value or a plain error string.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace veltumo {

struct Unit {};

struct Error {
  std::string message;
};

inline Error Err(std::string message) {
  return Error{std::move(message)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::move(value)) {}      // NOLINT(google-explicit-constructor)
  Result(Error error) : data_(std::move(error)) {}  // NOLINT(google-explicit-constructor)

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() { return std::get<0>(data_); }
  const T& value() const { return std::get<0>(data_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const std::string& error() const { return std::get<1>(data_).message; }

 private:
  std::variant<T, Error> data_;
};

using Status = Result<Unit>;

inline Status Ok() {
  return Unit{};
}

}  // namespace veltumo
