/*
 * Checks that version texts are parsed strictly and ordered by semantic versioning precedence. The
 * order helper parses two texts and reduces their comparison to -1, 0 or 1, and the table runs
 * each pair in both directions, so a comparison that is not symmetric fails too.
 */
#include <gtest/gtest.h>

#include "framework/updater/version.hpp"

using framework::updater::compare_versions;
using framework::updater::parse_version;

namespace {

int order(const char* a, const char* b) {
  auto x = parse_version(a);
  auto y = parse_version(b);
  EXPECT_TRUE(x && y) << a << " / " << b;
  // 99 is no expected value in either direction, so a text that does not parse also fails the
  // caller's check.
  if (!x || !y) return 99;
  auto c = compare_versions(*x, *y);
  return std::is_lt(c) ? -1 : (std::is_gt(c) ? 1 : 0);
}

}  // namespace

TEST(VersionOrder, Table) {
  // Numeric identifiers compare as numbers, so beta.2 comes before beta.11, and they sort below
  // alphabetic ones. Build metadata does not count.
  struct Case {
    const char* a;
    const char* b;
    int expected;
  } cases[] = {
      {"0.3.0", "0.2.0", 1},
      {"0.2.0", "0.2.0", 0},
      {"0.2.0", "0.10.0", -1},
      {"1.0.0", "0.99.99", 1},
      {"0.2.1", "0.2.0", 1},
      {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
      {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta", "1.0.0-beta.2", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0+build.5", "1.0.0", 0},
      {"1.0.0+a", "1.0.0+b", 0},
      {"1.0.0-rc.1+x", "1.0.0-rc.1", 0},
      {"0.3.0-rc.1", "0.2.0", 1},
      {"18446744073709551615.0.0", "1.0.0", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    EXPECT_EQ(order(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
  }
}

TEST(VersionParse, RejectsWhatIsNotASemanticVersion) {
  // The last text has a major number of 2^64, one more than 64 bits hold.
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "v1.2.3", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b",
        "1.2.3-a_b", " 1.2.3", "1.2.3 ", "1.2.x", "-1.2.3", "18446744073709551616.0.0"})
    EXPECT_FALSE(parse_version(bad)) << '"' << bad << '"';
}

TEST(VersionParse, KeepsTheParts) {
  // Only the first hyphen opens the pre-release, so "x-y" stays one identifier. Dots split the
  // pre-release, but the build part is kept whole.
  auto v = parse_version("1.22.333-rc.1.x-y+build.7");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 22u);
  EXPECT_EQ(v->patch, 333u);
  EXPECT_EQ(v->pre_release, (std::vector<std::string>{"rc", "1", "x-y"}));
  EXPECT_EQ(v->build, "build.7");
  EXPECT_TRUE(parse_version("1.0.0-0a"));  // digits followed by letters are alphanumeric
}
