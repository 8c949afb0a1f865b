#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace veltumo {

// Resolves a request path (already percent-decoded) below `root`. Returns the canonical path of
// an existing regular file that lies inside the canonical root, else nothing: "..", absolute
// parts, NUL bytes and symbolic links leading outside the root are all refused.
std::optional<std::filesystem::path> resolveInsideRoot(const std::filesystem::path& root,
                                                       std::string_view requestPath);

// Content type by file extension (lower-cased); application/octet-stream when unknown.
std::string_view contentTypeFor(const std::filesystem::path& file);

}  // namespace veltumo
