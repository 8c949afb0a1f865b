/*
 * Turns minisign text into keys and signatures and checks data against them. The "setting" parsers
 * unwrap base64 where needed and hand over to the file parsers, which cut the decoded lines at
 * fixed offsets. Both verify functions first call checkKeyId(), which also makes sure libsodium is
 * started, then collect the signed bytes through MessageDigest and finish in verifySigned(). Data
 * in memory and data in a file therefore pass the same checks.
 */
#include "core/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace veltumo {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

bool sodiumReady() {
  // sodium_init() returns 0 the first time, 1 when already started and -1 on failure. The static
  // keeps that one answer for the whole run, so a failure is not retried.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                           text.front() == '\n')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                           text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// Lines without their "\n" or "\r\n" endings; a final empty line is dropped.
std::vector<std::string_view> linesOf(std::string_view text) {
  // The views point into `text`, so its storage must outlive them. "a\r\nb\n" gives "a" and "b",
  // while an empty line in the middle is kept as an empty view.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
  if (!sodiumReady()) {
    return std::nullopt;
  }
  text = trim(text);
  // Four characters make three bytes, and the extra 3 covers an incomplete group: a 56-character
  // key line gets 45 bytes of room for its 42.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character without failing, so the
  // position must be compared with the end of the text to refuse trailing junk. No characters are
  // ignored, so base64 wrapped over several lines is refused too.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Ed25519 over the data, or over its BLAKE2b-512 hash.
class MessageDigest {
 public:
  explicit MessageDigest(MinisignAlgorithm algorithm) : algorithm_(algorithm) {
    if (algorithm_ == MinisignAlgorithm::kPrehashed) {
      // No key and the longest output, 64 bytes; finish() must ask for the same length.
      crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
    }
  }
  void update(std::string_view chunk) {
    if (algorithm_ == MinisignAlgorithm::kPrehashed) {
      crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(chunk.data()),
                                chunk.size());
    } else {
      // The legacy form signs the message itself, so all of it is held in memory; the prehashed
      // form needs only the hash state, whatever the size.
      message_.append(chunk);
    }
  }
  // The bytes the signature covers.
  std::string finish() {
    // Call this once: the legacy branch moves the message out, and a hash state cannot be finished
    // twice.
    if (algorithm_ == MinisignAlgorithm::kLegacy) {
      return std::move(message_);
    }
    std::string hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash_final(&state_, reinterpret_cast<unsigned char*>(hash.data()), hash.size());
    return hash;
  }

 private:
  MinisignAlgorithm algorithm_;
  crypto_generichash_state state_{};
  std::string message_;
};

Status verifySigned(const MinisignPublicKey& key,
                    const MinisignSignature& signature,
                    const std::string& signedBytes) {
  if (crypto_sign_verify_detached(signature.signature.data(),
                                  reinterpret_cast<const unsigned char*>(signedBytes.data()),
                                  signedBytes.size(), key.key.data()) != 0) {
    return Err("the signature does not match the file");
  }
  // The second signature covers the 64 raw signature bytes followed by the comment, tying the
  // comment to this very signature. The comment must be exactly as parsed, without its prefix;
  // trimming it, for example, would break the check.
  std::string global(signature.signature.begin(), signature.signature.end());
  global += signature.trustedComment;
  if (crypto_sign_verify_detached(signature.globalSignature.data(),
                                  reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0) {
    return Err("the trusted comment's signature does not match");
  }
  return Ok();
}

Status checkKeyId(const MinisignPublicKey& key, const MinisignSignature& signature) {
  if (!sodiumReady()) {
    return Err("the signature library could not be started");
  }
  // The id only names a key and proves nothing; comparing it first gives a clearer error and
  // avoids reading a file signed with another key.
  if (key.keyId != signature.keyId) {
    return Err("the signature was made with key " + minisignKeyIdHex(signature.keyId) +
               ", not with key " + minisignKeyIdHex(key.keyId));
  }
  return Ok();
}

}  // namespace

std::string minisignKeyIdHex(const std::array<std::uint8_t, 8>& keyId) {
  std::string hex;
  // The id is stored lowest byte first, so it is printed from the back: bytes 01 02 … 08 become
  // "0807060504030201".
  for (auto byte = keyId.rbegin(); byte != keyId.rend(); ++byte) {
    char part[3];
    std::snprintf(part, sizeof part, "%02x", *byte);
    hex += part;
  }
  return hex;
}

Result<MinisignPublicKey> parseMinisignPublicKeyFile(std::string_view text) {
  std::optional<std::string_view> keyLine;
  for (std::string_view line : linesOf(text)) {
    line = trim(line);
    if (line.empty() || startsWith(line, kUntrusted)) {
      continue;
    }
    keyLine = line;
    break;
  }
  if (!keyLine) {
    return Err("the public key holds no key line");
  }
  const auto bytes = decodeBase64(*keyLine);
  // 2 algorithm bytes + 8 id bytes + 32 key bytes = 42; the copies below rely on this size.
  if (!bytes || bytes->size() != 42) {
    return Err("the public key line is not a minisign key");
  }
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return Err("the public key is not an Ed25519 minisign key");
  }
  MinisignPublicKey key;
  std::copy_n(bytes->begin() + 2, 8, key.keyId.begin());
  std::copy_n(bytes->begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignPublicKey> parseMinisignPublicKeySetting(std::string_view setting) {
  setting = trim(setting);
  // The bytes "Ed" always encode to base64 starting with "RW", whereas a wrapped file beginning
  // with "untrusted" starts with "dW", so the two forms cannot be confused.
  if (startsWith(setting, "RW")) {
    return parseMinisignPublicKeyFile(setting);
  }
  const auto file = decodeBase64(setting);
  if (!file) {
    return Err("the public key is not base64 text");
  }
  return parseMinisignPublicKeyFile(
      std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Result<MinisignSignature> parseMinisignSignatureFile(std::string_view text) {
  std::vector<std::string_view> lines = linesOf(text);
  // Blank lines at the end are tolerated, but any other extra line makes the count differ from
  // four and the file is refused.
  while (!lines.empty() && trim(lines.back()).empty()) {
    lines.pop_back();
  }
  if (lines.size() != 4 || !startsWith(lines[0], kUntrusted)) {
    return Err("the signature is not a minisign signature file");
  }
  const auto signatureBytes = decodeBase64(lines[1]);
  // 2 algorithm bytes + 8 id bytes + 64 signature bytes = 74. The case of the second letter alone
  // then decides between the two algorithms.
  if (!signatureBytes || signatureBytes->size() != 74) {
    return Err("the signature line is not a minisign signature");
  }
  MinisignSignature signature;
  const char first = static_cast<char>((*signatureBytes)[0]);
  const char second = static_cast<char>((*signatureBytes)[1]);
  if (first == 'E' && second == 'd') {
    signature.algorithm = MinisignAlgorithm::kLegacy;
  } else if (first == 'E' && second == 'D') {
    signature.algorithm = MinisignAlgorithm::kPrehashed;
  } else {
    return Err("the signature uses an unknown algorithm");
  }
  std::copy_n(signatureBytes->begin() + 2, 8, signature.keyId.begin());
  std::copy_n(signatureBytes->begin() + 10, 64, signature.signature.begin());
  // The prefix includes its trailing space, so a line ending right after the colon is refused,
  // while an empty comment after the space is accepted.
  if (!startsWith(lines[2], kTrusted)) {
    return Err("the signature has no trusted comment");
  }
  signature.trustedComment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = decodeBase64(lines[3]);
  if (!global || global->size() != 64) {
    return Err("the trusted comment's signature is malformed");
  }
  std::copy_n(global->begin(), 64, signature.globalSignature.begin());
  return signature;
}

Result<MinisignSignature> parseMinisignSignatureSetting(std::string_view setting) {
  // The plain text's prefix holds a space and a colon, which base64 never contains, so this test
  // cannot catch an encoded signature.
  if (startsWith(trim(setting), kUntrusted)) {
    return parseMinisignSignatureFile(setting);
  }
  const auto file = decodeBase64(setting);
  if (!file) {
    return Err("the signature is not base64 text");
  }
  return parseMinisignSignatureFile(
      std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Status verifyMinisign(const MinisignPublicKey& key,
                      const MinisignSignature& signature,
                      std::string_view data) {
  if (auto same = checkKeyId(key, signature); !same) {
    return same;
  }
  MessageDigest digest(signature.algorithm);
  digest.update(data);
  return verifySigned(key, signature, digest.finish());
}

Status verifyMinisignFile(const MinisignPublicKey& key,
                          const MinisignSignature& signature,
                          const std::filesystem::path& file) {
  if (auto same = checkKeyId(key, signature); !same) {
    return same;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return Err("the downloaded file cannot be read");
  }
  MessageDigest digest(signature.algorithm);
  std::vector<char> buffer(1 << 16);
  // The last, short read sets the stream's end and fail flags but still leaves its bytes in
  // gcount(). A 100000-byte file is digested as 65536 and then 34464 bytes before the loop ends.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    digest.update(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
  }
  // End and fail flags are normal here; only bad() means a real read error, which would otherwise
  // be reported as a signature mismatch.
  if (in.bad()) {
    return Err("the downloaded file cannot be read");
  }
  return verifySigned(key, signature, digest.finish());
}

}  // namespace veltumo
