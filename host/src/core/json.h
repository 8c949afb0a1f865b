// One JSON type for the whole host: members keep their insertion order when written.
#pragma once

#include <nlohmann/json.hpp>

namespace veltumo {
using Json = nlohmann::ordered_json;
}
