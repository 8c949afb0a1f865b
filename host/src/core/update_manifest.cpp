/*
 * Reads a release manifest from JSON text and flattens the entry of one platform into a
 * ReleaseManifest. Bad input comes back as an error, and the contents of the version, address and
 * signature are left for the caller to judge.
 */
#include "core/update_manifest.h"

#include "core/json.h"

namespace veltumo {

namespace {

// A member of the wrong type counts as absent: a version given as the number 2 ends in the "no
// version" error, while numeric notes are just dropped.
std::optional<std::string> optionalText(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

}  // namespace

Result<ReleaseManifest> parseReleaseManifest(std::string_view body, const std::string& platform) {
  // With exceptions off, broken JSON yields a discarded value, which is not an object and so fails
  // the next test.
  const Json manifest = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!manifest.is_object()) {
    return Err("the release manifest is not a JSON object");
  }
  ReleaseManifest out;
  const auto version = optionalText(manifest, "version");
  if (!version) {
    return Err("the release manifest has no version");
  }
  out.version = *version;
  out.notes = optionalText(manifest, "notes");
  out.pubDate = optionalText(manifest, "pub_date");
  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object()) {
    return Err("the release manifest lists no platforms");
  }
  const auto entry = platforms->find(platform);
  if (entry == platforms->end() || !entry->is_object()) {
    return Err("the release manifest has no entry for " + platform);
  }
  const auto url = optionalText(*entry, "url");
  const auto signature = optionalText(*entry, "signature");
  if (!url || !signature) {
    return Err("the release manifest's entry for " + platform + " needs a url and a signature");
  }
  out.url = *url;
  out.signature = *signature;
  return out;
}

}  // namespace veltumo
