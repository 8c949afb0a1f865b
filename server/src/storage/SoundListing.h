#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace veltumo {

// The name under the sounds bucket at which the server publishes the bucket's listing, unless a
// file of that name is there (a deployment's own listing is then served as it is).
inline constexpr const char* kSoundListingName = "index.json";

// The playable files of the sounds bucket: paths relative to `root` with "/" separators, sorted.
// Hidden names (files being written start with "."), empty files, anything reached through a
// symbolic link and the listing's own name are left out. A missing root lists nothing.
std::vector<std::string> listSoundFiles(const std::filesystem::path& root);

}  // namespace veltumo
