#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltumo::auth {

// Unpadded base64url (RFC 4648 §5), the alphabet of JWT segments and PKCE challenges.
std::string base64UrlEncode(std::string_view bytes);

// Decodes unpadded base64url; anything else (padding, other alphabets, stray characters) is
// refused.
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace veltumo::auth
