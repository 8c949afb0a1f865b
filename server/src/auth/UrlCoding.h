#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltumo::auth {

using QueryParams = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~.
std::string percentEncode(std::string_view text);

// "a=1&b=2" with both sides percent-encoded.
std::string encodeParams(const QueryParams& params);

// Adds params to the URL's query (after any query it has), before its fragment.
std::string appendQuery(const std::string& url, const QueryParams& params);

// Replaces the URL's fragment with the encoded params.
std::string withFragment(const std::string& url, const QueryParams& params);

}  // namespace veltumo::auth
