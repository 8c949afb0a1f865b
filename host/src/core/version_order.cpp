/*
 * Orders two version texts by parsing both and comparing major, minor, patch and then the
 * pre-release identifiers; the first difference decides. Parsing is strict, and one bad part makes
 * the whole comparison empty rather than giving a guessed order. The pre-release comparison relies
 * on the parser having refused leading zeros, so the two must change together.
 */
#include "core/version_order.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace veltumo {

namespace {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> prerelease;
};

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps empty parts, so "1..2" gives "1", "" and "2", and the callers can refuse the empty one.
// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto end = text.find(separator);
    parts.push_back(text.substr(0, end));
    if (end == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(end + 1);
  }
}

// A numeric part: digits without a leading zero, small enough for 64 bits.
std::optional<std::uint64_t> numberOf(std::string_view text) {
  // Eighteen digits stay below the 64-bit limit, so stoull cannot throw for a value out of range.
  if (!allDigits(text) || (text.size() > 1 && text[0] == '0') || text.size() > 18) {
    return std::nullopt;
  }
  return std::stoull(std::string(text));
}

bool identifierOk(std::string_view part) {
  if (part.empty()) {
    return false;
  }
  for (char c : part) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) {
      return false;
    }
  }
  return true;
}

std::optional<Version> parse(std::string_view text) {
  if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) {
    text.remove_prefix(1);
  }
  // The build part is cut off first because it may hold a dash: in "1.0.0+a-b" that dash starts no
  // pre-release.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    for (std::string_view part : split(text.substr(plus + 1), '.')) {
      if (!identifierOk(part)) {
        return std::nullopt;
      }
    }
    text = text.substr(0, plus);
  }
  Version version;
  // Only the first dash separates; later ones belong to identifiers, so "1.0.0-rc-1" has the
  // single identifier "rc-1".
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    for (std::string_view part : split(text.substr(dash + 1), '.')) {
      // The zero rule applies to all-digit identifiers only: "01" is refused, while "0" and "0a"
      // pass.
      if (!identifierOk(part) || (allDigits(part) && part.size() > 1 && part[0] == '0')) {
        return std::nullopt;
      }
      version.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) {
    return std::nullopt;
  }
  const auto major = numberOf(core[0]);
  const auto minor = numberOf(core[1]);
  const auto patch = numberOf(core[2]);
  if (!major || !minor || !patch) {
    return std::nullopt;
  }
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

int compareNumbers(std::uint64_t a, std::uint64_t b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

int comparePrerelease(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  // A release ranks above any of its pre-releases.
  if (a.empty() || b.empty()) {
    return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  }
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    const bool numericA = allDigits(a[i]);
    const bool numericB = allDigits(b[i]);
    int order = 0;
    if (numericA && numericB) {
      // Without leading zeros the longer number is the greater one, so "9" ranks below "10" by
      // length, and at equal length text order is number order. This needs no conversion, so
      // identifiers of any length work.
      order = a[i].size() != b[i].size() ? compareNumbers(a[i].size(), b[i].size())
                                         : a[i].compare(b[i]);
    } else if (numericA != numericB) {
      order = numericA ? -1 : 1;  // numeric identifiers rank lower
    } else {
      order = a[i].compare(b[i]);
    }
    if (order != 0) {
      return order < 0 ? -1 : 1;
    }
  }
  // When all shared identifiers are equal, the longer list ranks higher: "1.0.0-alpha" is below
  // "1.0.0-alpha.1".
  return compareNumbers(a.size(), b.size());
}

}  // namespace

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
  const auto left = parse(a);
  const auto right = parse(b);
  if (!left || !right) {
    return std::nullopt;
  }
  // A result of 0 falls through to the next part: for 1.10.0 and 1.9.0 the majors tie and the
  // minors give 1.
  if (int order = compareNumbers(left->major, right->major)) {
    return order;
  }
  if (int order = compareNumbers(left->minor, right->minor)) {
    return order;
  }
  if (int order = compareNumbers(left->patch, right->patch)) {
    return order;
  }
  return comparePrerelease(left->prerelease, right->prerelease);
}

}  // namespace veltumo
