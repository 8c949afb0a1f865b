// Ordering of release versions: MAJOR.MINOR.PATCH with an optional "-pre.release" part and an
// ignored "+build" part, compared the semantic-versioning way. A leading "v" is allowed.
#pragma once

#include <optional>
#include <string_view>

namespace veltumo {

// Below 0 when a < b, 0 when equal, above 0 when a > b; empty when either is not a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

}  // namespace veltumo
