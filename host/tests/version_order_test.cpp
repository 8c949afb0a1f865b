// Release versions are ordered the semantic-versioning way; anything else is not a version.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "core/version_order.h"

namespace veltumo {
namespace {

struct OrderCase {
  const char* a;
  const char* b;
  std::optional<int> order;  // sign of a compared with b; empty: not comparable
};

class VersionOrder : public ::testing::TestWithParam<OrderCase> {};

// Each row is checked in both directions, so a comparison that is right one way but not its mirror
// image fails. A pair that cannot be compared must be so whichever side holds the malformed
// version.
TEST_P(VersionOrder, ComparesBothWays) {
  const OrderCase& c = GetParam();
  const auto forward = compareVersions(c.a, c.b);
  const auto backward = compareVersions(c.b, c.a);
  // These are ASSERTs because the lines below dereference both results, which would be undefined
  // for an empty optional.
  ASSERT_EQ(forward.has_value(), c.order.has_value()) << c.a << " vs " << c.b;
  ASSERT_EQ(backward.has_value(), c.order.has_value());
  if (c.order) {
    // The expression reduces any integer to -1, 0 or 1, so a result of 5 counts as 1 and
    // compareVersions is free to return any magnitude.
    EXPECT_EQ((*forward > 0) - (*forward < 0), *c.order) << c.a << " vs " << c.b;
    EXPECT_EQ((*backward > 0) - (*backward < 0), -*c.order) << c.b << " vs " << c.a;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    VersionOrder,
    ::testing::Values(OrderCase{"0.6.15", "0.6.14", 1},
                      OrderCase{"0.6.14", "0.6.14", 0},
                      OrderCase{"0.6.9", "0.6.14", -1},  // numeric, not text order
                      OrderCase{"0.10.0", "0.9.99", 1},
                      OrderCase{"1.0.0", "0.99.99", 1},
                      OrderCase{"v0.7.0", "0.6.14", 1},
                      OrderCase{"0.6.14+build.7", "0.6.14", 0},
                      OrderCase{"0.7.0-beta.1", "0.6.14", 1},
                      OrderCase{"0.7.0-beta.1", "0.7.0", -1},  // a release beats its pre-releases
                      OrderCase{"0.7.0-alpha", "0.7.0-alpha.1", -1},
                      OrderCase{"0.7.0-alpha.1", "0.7.0-alpha.beta", -1},
                      OrderCase{"0.7.0-beta.2", "0.7.0-beta.11", -1},
                      OrderCase{"0.7.0-rc.1", "0.7.0-beta.11", 1},
                      OrderCase{"0.6", "0.6.14", std::nullopt},
                      OrderCase{"0.6.14.1", "0.6.14", std::nullopt},
                      OrderCase{"0.06.14", "0.6.14", std::nullopt},
                      OrderCase{"latest", "0.6.14", std::nullopt},
                      OrderCase{"", "0.6.14", std::nullopt},
                      OrderCase{"0.7.0-", "0.6.14", std::nullopt},
                      OrderCase{"0.7.0-beta..1", "0.6.14", std::nullopt},
                      OrderCase{"99999999999999999999.0.0", "0.6.14", std::nullopt}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, and must be unique within the
      // suite. The index guarantees uniqueness even if two rows become equal after replacement;
      // the first row is named "0_0_6_15_vs_0_6_14".
      std::string name = std::to_string(info.index) + "_" + info.param.a + "_vs_" + info.param.b;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          c = '_';
        }
      }
      return name;
    });

}  // namespace
}  // namespace veltumo
