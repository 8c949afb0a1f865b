/*
 * Converts between raw bytes and unpadded base64url text with libsodium, sizing each buffer up
 * front and trimming to the real length.
 */
#include "auth/Base64Url.h"

#include <sodium.h>

#include <vector>

namespace veltumo::auth {

std::string base64UrlEncode(std::string_view bytes) {
  constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The encoded length includes a terminating NUL: 32 bytes need 44 places for 43 characters.
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), variant);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
  std::vector<unsigned char> out(text.size() * 3 / 4 + 1);
  size_t written = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium can succeed after stopping at a stray character, so the end
  // must also be compared with the input's.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &written, &end,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(out.data()), written);
}

}  // namespace veltumo::auth
