// Minisign keys and signatures: reading the files in their deployed forms, and verification that
// refuses a changed file, a changed trusted comment and another key.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/minisign.h"
#include "minisign_fixtures.h"
#include "test_support.h"

namespace veltumo {
namespace {

using namespace testing;

// Checks how minisign public keys and signatures are read and how they are verified, using the
// fixture package signed by key A in both signature forms and by key B. base64Of() builds the
// wrapped form of a file and replaced() makes altered variants, which go to the parsers. The
// verify table hands a parsed key and signature to both the in-memory and the file check, and both
// must give the same outcome. Signatures are altered after parsing where the check itself, not the
// parser, has to refuse them.
std::string base64Of(const std::string& text) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for texts shorter than two bytes. It
  // leaves zero, one or two bytes for the branches below.
  for (; i + 2 < text.size(); i += 3) {
    // The casts keep bytes from 0x80 up from turning negative and spoiling the bits above them.
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63],
            kAlphabet[n & 63]};
  }
  // One byte left fills two characters and needs two "=". For "a", n is 0x610000, the indexes are
  // 24 and 16, and the result is "YQ==".
  if (i + 1 == text.size()) {
    const unsigned n = static_cast<unsigned char>(text[i]) << 16;
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], '=', '='};
  } else if (i + 2 == text.size()) {
    // Two bytes are 16 bits, which need three characters and one "=".
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8);
    out += {kAlphabet[n >> 18], kAlphabet[(n >> 12) & 63], kAlphabet[(n >> 6) & 63], '='};
  }
  return out;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Changes the first match only. `from` must occur in the text: otherwise find() gives npos and
  // replace() throws.
  text.replace(text.find(from), from.size(), to);
  return text;
}

TEST(MinisignKey, DeployedFormsAllGiveTheSameKey) {
  const auto fromSetting = parseMinisignPublicKeySetting(kKeyASetting);
  ASSERT_TRUE(fromSetting.ok()) << fromSetting.error();
  // Guards the literal, which is split over two source lines: the key file has 113 bytes, so 38
  // groups of three and 152 characters.
  EXPECT_EQ(std::string(kKeyASetting).size(), 152u);
  // The file stores the id lowest byte first, beginning with d8, so the printed form reverses the
  // eight bytes.
  EXPECT_EQ(minisignKeyIdHex(fromSetting->keyId), "870a8d0f547d76d8");
  for (const std::string& form :
       {std::string(kKeyAFile),
        std::string("RWTYdn1UD40Kh6OuH3ATeoO9yrg4wckFXaDTp91lR5M3oge7anJepq1v"),
        base64Of(replaced(kKeyAFile, "\n", "\r\n"))}) {
    // Plain file text goes to the file parser; the bare key line and the base64 form go to the
    // setting parser. In the last form only the comment line ends in "\r\n", since replaced()
    // changes one match.
    const auto key = form.rfind("untrusted", 0) == 0 ? parseMinisignPublicKeyFile(form)
                                                     : parseMinisignPublicKeySetting(form);
    ASSERT_TRUE(key.ok()) << form << ": " << key.error();
    EXPECT_EQ(key->key, fromSetting->key);
    EXPECT_EQ(key->keyId, fromSetting->keyId);
  }
}

TEST(MinisignKey, RefusesWhatIsNotAnEd25519PublicKey) {
  const std::string signatureLine =
      "RUTYdn1UD40Khxg9xApnfI2i9LJEaVxmHwdXelRfHEbsd0weHl5WQNg6Bx20FuHFUGg4F1W0Wm1tnQOIha1Cxe9gzVNR"
      "rF"
      "HlxQY=";
  // The inputs fail at different steps: nothing at all, not base64, a comment without a key line,
  // a signature where the key belongs, and a line of the right length with the wrong algorithm
  // bytes.
  for (const std::string& setting : {std::string(""), std::string("not base64 at all!"),
                                     base64Of("untrusted comment: nothing else\n"),
                                     base64Of("untrusted comment: x\n" + signatureLine + "\n"),
                                     // A key line whose algorithm bytes say "ED".
                                     base64Of("untrusted comment: x\nRUTYdn1UD40Kh6OuH3ATeoO9yrg4wc"
                                              "kFXaDTp91lR5M3oge7anJepq1v\n")}) {
    EXPECT_FALSE(parseMinisignPublicKeySetting(setting).ok()) << setting;
  }
}

TEST(MinisignSignature, ReadsBothAlgorithmsAndTheManifestForm) {
  // The setting parser must take the plain file text here and the base64 of a whole file below.
  const auto prehashed = parseMinisignSignatureSetting(kPrehashedSignature);
  ASSERT_TRUE(prehashed.ok()) << prehashed.error();
  EXPECT_EQ(prehashed->algorithm, MinisignAlgorithm::kPrehashed);
  EXPECT_EQ(prehashed->trustedComment, "release 0.6.15");
  EXPECT_EQ(minisignKeyIdHex(prehashed->keyId), "870a8d0f547d76d8");

  const auto legacy = parseMinisignSignatureSetting(base64Of(kLegacySignature));
  ASSERT_TRUE(legacy.ok()) << legacy.error();
  EXPECT_EQ(legacy->algorithm, MinisignAlgorithm::kLegacy);
}

TEST(MinisignSignature, RefusesMalformedFiles) {
  const std::string good = kPrehashedSignature;
  const std::string lines[] = {
      "untrusted comment: signature from minisign secret key",
      "RUTYdn1UD40Khxg9xApnfI2i9LJEaVxmHwdXelRfHEbsd0weHl5WQNg6Bx20FuHFUGg4F1W0Wm1tnQOIha1Cxe9gzVNR"
      "rF"
      "HlxQY=",
      "trusted comment: release 0.6.15",
      "V7fOsSt8PV5PUjF9EnyWOELTjnSyFIEju3IPiQnLgSlua8Dd4kxKfgFeJMFTi3Jpimn3VIPYtVa2MkU0YMxSAQ=="};
  // Shows that the four lines rebuild the good file exactly, so each refusal below comes from the
  // damage done and not from a slip in the copies.
  ASSERT_EQ(lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n", good);
  // The second and third texts still have four lines, so counting lines is not enough. In the
  // short one, dropping four characters removes three bytes: it remains valid base64 but is too
  // short for a signature.
  for (const std::string& text :
       {lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n",             // no global signature
        lines[0] + "\n" + lines[1] + "\n" + lines[3] + "\n" + lines[3],  // no trusted comment
        lines[1] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3],  // no untrusted comment
        lines[0] + "\n" + lines[1].substr(4) + "\n" + lines[2] + "\n" + lines[3],  // short line
        replaced(good, "RUTY", "RXTY"),  // algorithm "E\xb5" is unknown
        std::string("garbage")}) {
    EXPECT_FALSE(parseMinisignSignatureSetting(text).ok()) << text;
  }
}

struct VerifyCase {
  const char* name;
  const char* signature;
  std::string data;
  std::string trustedComment;  // empty: as signed
  const char* error;           // empty: verifies
};

class MinisignVerify : public ::testing::TestWithParam<VerifyCase> {};

TEST_P(MinisignVerify, InMemoryAndFromAFile) {
  const VerifyCase& c = GetParam();
  const auto key = parseMinisignPublicKeySetting(kKeyASetting);
  auto signature = parseMinisignSignatureSetting(c.signature);
  ASSERT_TRUE(key.ok() && signature.ok());
  if (!c.trustedComment.empty()) {
    // Changed after parsing, so the text no longer agrees with what was signed while the file's
    // own signature still matches.
    signature->trustedComment = c.trustedComment;
  }
  TempFolder folder;
  const auto file = folder.path() / "package";
  // The temporary stream closes at the end of this statement, so the data is on disk before it is
  // verified. Binary mode keeps the bytes exactly as signed.
  std::ofstream(file, std::ios::binary) << c.data;

  for (const Status& result :
       {verifyMinisign(*key, *signature, c.data), verifyMinisignFile(*key, *signature, file)}) {
    // Wrapped in a string so that the text is compared and not the pointer.
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(result.ok()) << result.error();
    } else {
      ASSERT_FALSE(result.ok());
      // Looks for a part of the message, so its other wording may change.
      EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    }
  }
}

// The altered packages cover a changed last letter of equal length, one byte added, and no data.
// The OtherKey row is refused by its key id, and the message names the key that was wanted.
INSTANTIATE_TEST_SUITE_P(
    Table,
    MinisignVerify,
    ::testing::Values(
        VerifyCase{"Prehashed", kPrehashedSignature, kPackage, "", ""},
        VerifyCase{"Legacy", kLegacySignature, kPackage, "", ""},
        VerifyCase{"PrehashedTamperedFile", kPrehashedSignature, "veltumo test packagf\n", "",
                   "does not match the file"},
        VerifyCase{"LegacyTamperedFile", kLegacySignature, std::string(kPackage) + " ", "",
                   "does not match the file"},
        VerifyCase{"PrehashedEmptyFile", kPrehashedSignature, "", "", "does not match the file"},
        VerifyCase{"TamperedTrustedComment", kPrehashedSignature, kPackage, "release 9.9.9",
                   "trusted comment"},
        VerifyCase{"LegacyTamperedTrustedComment", kLegacySignature, kPackage, "release 0.6.15 ",
                   "trusted comment"},
        VerifyCase{"OtherKey", kKeyBSignature, kPackage, "", "not with key 870a8d0f547d76d8"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MinisignVerify, AKeyIdCopiedOntoAnotherKeysSignatureDoesNotHelp) {
  const auto key = parseMinisignPublicKeySetting(kKeyASetting);
  auto signature = parseMinisignSignatureSetting(kKeyBSignature);
  ASSERT_TRUE(key.ok() && signature.ok());
  // With the ids equal, the key id check that stops the OtherKey row passes, so the refusal has to
  // come from the signature itself. The expected message differs from that row's for this reason.
  signature->keyId = key->keyId;
  const Status result = verifyMinisign(*key, *signature, kPackage);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("does not match the file"), std::string::npos);
}

}  // namespace
}  // namespace veltumo
