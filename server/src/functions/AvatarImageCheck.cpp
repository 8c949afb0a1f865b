/*
 * Checks an uploaded image by its size and WebP header alone; the pixel data is not decoded.
 */
#include "functions/AvatarImageCheck.h"

#include <cstdint>

namespace veltumo {

std::optional<AvatarRejection> checkAvatarImage(std::string_view body) {
  if (body.empty()) {
    return AvatarRejection{400, "AVATAR_EMPTY", "The request carries no image."};
  }
  if (body.size() > kMaxAvatarBytes) {
    return AvatarRejection{413, "AVATAR_TOO_LARGE", "The image is larger than 150 KiB."};
  }
  const AvatarRejection notWebp{415, "AVATAR_INVALID_FORMAT", "The image is not a WebP file."};
  if (body.size() < 20 || body.substr(0, 4) != "RIFF" || body.substr(8, 4) != "WEBP") {
    return notWebp;
  }
  const std::string_view chunk = body.substr(12, 4);
  if (chunk != "VP8 " && chunk != "VP8L" && chunk != "VP8X") {
    return notWebp;
  }
  // The unsigned char step keeps bytes from 0x80 up from sign-extending into the higher bits.
  const auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(body[i]));
  };
  const std::uint32_t riffLength = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
  // The RIFF length leaves out its first 8 bytes: a 1000-byte file stores 992. Adding in 64 bits
  // cannot wrap.
  if (static_cast<std::uint64_t>(riffLength) + 8 != body.size()) {
    return notWebp;
  }
  return std::nullopt;
}

}  // namespace veltumo
