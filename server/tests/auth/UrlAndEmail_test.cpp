/*
 * Checks the building of redirect addresses with encoded parameters, and the normalising of e-mail
 * addresses before use.
 */
#include <gtest/gtest.h>

#include "auth/UrlCoding.h"
#include "auth/UserStore.h"

namespace veltumo::auth {
namespace {

TEST(UrlCodingTest, ParamsLandInTheQueryOrFragmentEncoded) {
  // A space becomes %20 and not a plus sign, and & becomes %26 so that it cannot start another
  // parameter.
  EXPECT_EQ(appendQuery("veltumo://auth/callback", {{"code", "a b&c"}}),
            "veltumo://auth/callback?code=a%20b%26c");
  EXPECT_EQ(appendQuery("https://site/x?lang=pt", {{"code", "1"}}),
            "https://site/x?lang=pt&code=1");
  // The query has to go before the fragment; after the # it would be part of the fragment.
  EXPECT_EQ(appendQuery("https://site/x#top", {{"code", "1"}}), "https://site/x?code=1#top");
  // An existing fragment is replaced, not extended.
  EXPECT_EQ(withFragment("https://site/#old", {{"access_token", "t"}, {"type", "recovery"}}),
            "https://site/#access_token=t&type=recovery");
  EXPECT_EQ(percentEncode("veltumo://auth/callback"), "veltumo%3A%2F%2Fauth%2Fcallback");
}

// An empty result means that the address was refused. Only space around the address is trimmed; a
// space or line break inside it is refused, as is a display name. The domain needs a dot with text
// on both sides, so ana@example and ana@.com fail, while a plus tag is kept.
TEST(NormalizeEmailTest, AddressesAreTrimmedLowerCasedAndChecked) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"Ana@Example.com", "ana@example.com"},
      {"  ana@example.com\t", "ana@example.com"},
      {"ana+tag@mail.example.org", "ana+tag@mail.example.org"},
      {"", ""},
      {"ana", ""},
      {"ana@", ""},
      {"@example.com", ""},
      {"ana@example", ""},
      {"ana@example.", ""},
      {"ana@.com", ""},
      {"ana@@example.com", ""},
      {"ana@exa mple.com", ""},
      {"ana@example.com\r\nBcc: eve@example.com", ""},
      {"Ana <ana@example.com>", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalizeEmail(c.input), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace veltumo::auth
