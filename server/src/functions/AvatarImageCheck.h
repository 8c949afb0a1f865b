#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltumo {

inline constexpr std::size_t kMaxAvatarBytes = 150 * 1024;

struct AvatarRejection {
  int status;
  std::string code;
  std::string message;
};

// Accepts a complete WebP file of at most 150 KiB: the RIFF header with "WEBP", a known first
// chunk (VP8, VP8L or VP8X) and a RIFF length that matches the bytes received (so a truncated
// upload is refused). Returns why it was refused, or nothing when it is accepted.
std::optional<AvatarRejection> checkAvatarImage(std::string_view body);

}  // namespace veltumo
