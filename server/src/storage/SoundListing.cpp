/*
 * Walks the sounds directory recursively and collects the relative paths of the files to publish,
 * giving an empty or shorter list instead of an error when reading fails.
 */
#include "storage/SoundListing.h"

#include <algorithm>
#include <system_error>

namespace veltumo {

std::vector<std::string> listSoundFiles(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return files;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    const bool hidden = !name.empty() && name.front() == '.';
    if (entry.is_symlink(ec) || hidden) {
      // Skipping the entry alone would still let the walk go down into it, and .tmp/a.mp3 would be
      // listed.
      if (entry.is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    // A failed file_size is not 0, so ec is tested after it to drop a file that vanished
    // meanwhile.
    if (!entry.is_regular_file(ec) || entry.file_size(ec) == 0 || ec) continue;
    std::string relative = entry.path().lexically_relative(root).generic_string();
    if (relative == kSoundListingName) continue;
    files.push_back(std::move(relative));
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace veltumo
