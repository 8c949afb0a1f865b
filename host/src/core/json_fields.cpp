/*
 * Holds the scalar ends of record reading: the record template in the header walks the members and
 * lands here for each plain value. Every overload checks the stored JSON kind before converting,
 * because the library's own get would turn one number kind into another silently. A refusal throws
 * FieldError with the dotted path and leaves the target unchanged.
 */
#include "core/json_fields.h"

#include <limits>

namespace veltumo {

void readValue(const Json& json, const std::string& path, bool& out) {
  if (!json.is_boolean()) {
    throw FieldError(path, "must be a boolean");
  }
  out = json.get<bool>();
}

void readValue(const Json& json, const std::string& path, std::string& out) {
  if (!json.is_string()) {
    throw FieldError(path, "must be a string");
  }
  out = json.get<std::string>();
}

void readValue(const Json& json, const std::string& path, double& out) {
  if (!json.is_number()) {
    throw FieldError(path, "must be a number");
  }
  out = json.get<double>();
}

void readValue(const Json& json, const std::string& path, std::uint64_t& out) {
  // Negative integers and fractions are refused.
  const bool nonNegativeInteger =
      json.is_number_unsigned() || (json.is_number_integer() && json.get<std::int64_t>() >= 0);
  // A signed 5 passes like an unsigned one, while 2.0 is stored as floating point and refused.
  if (!nonNegativeInteger) {
    throw FieldError(path, "must be an unsigned integer");
  }
  out = json.get<std::uint64_t>();
}

void readValue(const Json& json, const std::string& path, std::int32_t& out) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  bool fits = false;
  // Unsigned values are compared before any signed conversion: 18446744073709551615 would
  // otherwise turn into -1 and pass.
  if (json.is_number_unsigned()) {
    fits = json.get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
  } else if (json.is_number_integer()) {
    const auto value = json.get<std::int64_t>();
    fits = value >= kMin && value <= kMax;
  }
  if (!fits) {
    throw FieldError(path, "must be a 32-bit signed integer");
  }
  out = static_cast<std::int32_t>(json.get<std::int64_t>());
}

}  // namespace veltumo
