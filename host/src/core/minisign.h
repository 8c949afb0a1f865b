// Minisign public keys and signatures, checked with Ed25519: the legacy "Ed" form signs the file
// itself, the prehashed "ED" form signs the file's BLAKE2b-512 hash. The trusted comment is
// covered by the global signature over signature || comment.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace veltumo {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 32> key{};
};

enum class MinisignAlgorithm { kLegacy, kPrehashed };

struct MinisignSignature {
  MinisignAlgorithm algorithm = MinisignAlgorithm::kPrehashed;
  std::array<std::uint8_t, 8> keyId{};
  std::array<std::uint8_t, 64> signature{};
  std::string trustedComment;  // without the "trusted comment: " prefix
  std::array<std::uint8_t, 64> globalSignature{};
};

// Text of a minisign public-key file ("untrusted comment: …" then the key line), or the key line
// alone.
Result<MinisignPublicKey> parseMinisignPublicKeyFile(std::string_view text);

// The release key as deployed: base64 of a whole public-key file (152 characters for minisign's
// own files). A bare key line ("RW…") is taken as well.
Result<MinisignPublicKey> parseMinisignPublicKeySetting(std::string_view setting);

// Text of a ".minisig" file: untrusted comment, signature line, trusted comment, global signature.
Result<MinisignSignature> parseMinisignSignatureFile(std::string_view text);

// The signature as a release manifest carries it: the ".minisig" text, or base64 of it.
Result<MinisignSignature> parseMinisignSignatureSetting(std::string_view setting);

// Checks the key id, the signature of the data and the global signature of the trusted comment.
// The error says which check failed.
Status verifyMinisign(const MinisignPublicKey& key,
                      const MinisignSignature& signature,
                      std::string_view data);
Status verifyMinisignFile(const MinisignPublicKey& key,
                          const MinisignSignature& signature,
                          const std::filesystem::path& file);

// Lower-case hex of the key id in minisign's display order (as in "minisign public key 1F…").
std::string minisignKeyIdHex(const std::array<std::uint8_t, 8>& keyId);

}  // namespace veltumo
