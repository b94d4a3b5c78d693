/*
 * Runs whole URLs through the parser and checks the written form, the host and the path against
 * tables, one for custom schemes and one for the web and file schemes. Each accepted result is
 * parsed again to show that writing it out is stable. Separate tests cover relative references,
 * leaving out the fragment, and empty queries and fragments.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/url.hpp"

namespace url = framework::url;

namespace {

struct ParseCase {
  std::string input;
  std::optional<std::string> href;  // empty: the input must not parse
  std::optional<std::string> host = std::nullopt;
  std::string pathname = "";
};

// GoogleTest prints a failing parameter through this operator. It finds it by argument lookup, so
// it has to stand in the same namespace as ParseCase.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << '"' << c.input << '"'; }

class ParseTable : public testing::TestWithParam<ParseCase> {};

// Runs once for each row of both tables below.
TEST_P(ParseTable, ParsesAndWritesBack) {
  const auto& c = GetParam();
  const auto parsed = url::parse(c.input);
  if (!c.href) {
    // The streamed text is evaluated only when the expectation fails, which is when there is a
    // parsed URL to print.
    EXPECT_FALSE(parsed.has_value()) << "parsed as " << parsed->href();
    return;
  }
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->href(), *c.href);
  EXPECT_EQ(parsed->host, c.host);
  EXPECT_EQ(parsed->pathname(), c.pathname);
  // Writing back is a fixed point.
  const auto again = url::parse(parsed->href());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->href(), *c.href);
}

const ParseCase non_special_cases[] = {
    {"pellory://settings/x?foo=bar", "pellory://settings/x?foo=bar", "settings", "/x"},
    {"PELLORY://settings?foo=1", "pellory://settings?foo=1", "settings", ""},
    {"pellory://AUTH/callback", "pellory://AUTH/callback", "AUTH", "/callback"},
    {"pellory:auth/callback", "pellory:auth/callback", std::nullopt, "auth/callback"},
    {"pellory:///auth/callback", "pellory:///auth/callback", "", "/auth/callback"},
    {"pellory://auth/callback/", "pellory://auth/callback/", "auth", "/callback/"},
    {"pellory://", "pellory://", "", ""},
    {"pellory:", "pellory:", std::nullopt, ""},
    {"pellory://a/b//c", "pellory://a/b//c", "a", "/b//c"},
    // Leading and trailing C0 controls and spaces are stripped, tabs and newlines removed anywhere.
    {"  \x01pellory://x/y \x1f", "pellory://x/y", "x", "/y"},
    {"pel\tlo\nry://x\r/y", "pellory://x/y", "x", "/y"},
    // Opaque hosts keep their case and percent-encode non-ASCII.
    {"sc://\xc3\xb1", "sc://%C3%B1", "%C3%B1", ""},
    {"sc://%/", "sc://%/", "%", "/"},
    {"sc://Ab.C:8080/", "sc://Ab.C:8080/", "Ab.C", "/"},
    {"sc://[::1]/", "sc://[::1]/", "[::1]", "/"},
    {std::string("sc://\0/", 7), std::nullopt},
    {"sc:// /", std::nullopt},
    {"sc://@/", std::nullopt},
    {"sc://te@s:t@/", std::nullopt},
    {"sc://:/", std::nullopt},
    {"sc://:12/", std::nullopt},
    {"sc://[/", std::nullopt},
    {"sc://\\/", std::nullopt},
    {"sc://]/", std::nullopt},
    {"sc://ho|st/", std::nullopt},
    {"sc://[1::2::3]/", std::nullopt},
    {"sc:\\../", "sc:\\../", std::nullopt, "\\../"},
    {"sc::a@example.net", "sc::a@example.net", std::nullopt, ":a@example.net"},
    // Credentials: an empty password is not written, separators inside are encoded.
    {"non-special://test:@test/x", "non-special://test@test/x", "test", "/x"},
    {"non-special://:@test/x", "non-special://test/x", "test", "/x"},
    {"sc://us er:pa:ss@host/", "sc://us%20er:pa%3Ass@host/", "host", "/"},
    {"sc://a@b@host/", "sc://a%40b@host/", "host", "/"},
    // Dot segments.
    {"non-special:/.//p", "non-special:/.//p", std::nullopt, "//p"},
    {"non-special:/..//p", "non-special:/.//p", std::nullopt, "//p"},
    {"non-special://host/a/../b", "non-special://host/b", "host", "/b"},
    {"non-special://host/a/./b", "non-special://host/a/b", "host", "/a/b"},
    {"non-special://host/a/%2e%2E/b", "non-special://host/b", "host", "/b"},
    {"non-special://host/a/..", "non-special://host/", "host", "/"},
    // Percent-encode sets of path, query and fragment.
    {"sc://x/a b^{}`\"<>", "sc://x/a%20b%5E%7B%7D%60%22%3C%3E", "x", "/a%20b%5E%7B%7D%60%22%3C%3E"},
    {"sc://x/?a=b c\"'<>`", "sc://x/?a=b%20c%22'%3C%3E`", "x", "/"},
    {"sc://x/#a b`\"'#", "sc://x/#a%20b%60%22'#", "x", "/"},
    {"sc://x/%zz%41", "sc://x/%zz%41", "x", "/%zz%41"},
    {"sc:op aque\x7f\xe2\x80\xa6", "sc:op aque%7F%E2%80%A6", std::nullopt, "op aque%7F%E2%80%A6"},
    // Invalid UTF-8 reads as U+FFFD.
    {"pellory://x/\xff", "pellory://x/%EF%BF%BD", "x", "/%EF%BF%BD"},
    {"pellory://x/?q=\xe2\x80", "pellory://x/?q=%EF%BF%BD", "x", "/"},
    {"pellory://x/\xed\xa0\x80", "pellory://x/%EF%BF%BD%EF%BF%BD%EF%BF%BD", "x", "/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
    // Ports.
    {"sc://x:0123/", "sc://x:123/", "x", "/"},
    {"sc://x:65535", "sc://x:65535", "x", ""},
    {"sc://x:65536/", std::nullopt},
    {"sc://x:1a/", std::nullopt},
    // Scheme rules.
    {"a+b-c.d://x", "a+b-c.d://x", "x", ""},
    {"1abc://x", std::nullopt},
    {"://x", std::nullopt},
    {"no-colon", std::nullopt},
    {"", std::nullopt},
};

// The first argument becomes part of the test names, which tells the rows of the two tables apart
// in the output.
INSTANTIATE_TEST_SUITE_P(NonSpecial, ParseTable, testing::ValuesIn(non_special_cases));

const ParseCase special_cases[] = {
    {"HTTP://EXAMPLE.com/a/../b?x y'#z", "http://example.com/b?x%20y%27#z", "example.com", "/b"},
    {"http://ex%41mple.com/", "http://example.com/", "example.com", "/"},
    {"https://example.com:443/", "https://example.com/", "example.com", "/"},
    {"http://example.com:8080", "http://example.com:8080/", "example.com", "/"},
    {"http:\\\\example.com\\a\\b", "http://example.com/a/b", "example.com", "/a/b"},
    {"http:example.com/", "http://example.com/", "example.com", "/"},
    {"http://1.2.3.4/", "http://1.2.3.4/", "1.2.3.4", "/"},
    {"http://0x7f.1/", "http://127.0.0.1/", "127.0.0.1", "/"},
    {"http://4294967295/", "http://255.255.255.255/", "255.255.255.255", "/"},
    {"http://4294967296/", std::nullopt},
    {"http://1.2.3.4.5/", std::nullopt},
    {"http://[1:0::]/", "http://[1::]/", "[1::]", "/"},
    {"http://[0:0:0:0:0:0:13.1.68.3]/", "http://[::d01:4403]/", "[::d01:4403]", "/"},
    {"http://exa mple/", std::nullopt},
    {"http://ex%25ample/", std::nullopt},
    {"http://", std::nullopt},
    // No IDNA: a non-ASCII domain in a special URL is refused rather than mapped.
    {"http://\xc3\xa9xample.com/", std::nullopt},
    {"file:///C:/x/../..", "file:///C:/", "", "/C:/"},
    {"file://localhost/x", "file:///x", "", "/x"},
    {"file:c|/x", "file:///c:/x", "", "/c:/x"},
};

INSTANTIATE_TEST_SUITE_P(Special, ParseTable, testing::ValuesIn(special_cases));

TEST(UrlParse, ResolvesAgainstABase) {
  // The last segment, "d;p", is what a relative path replaces, so "g" gives "/b/c/g". A reference
  // of only "?y" keeps that segment and changes the query, an empty one keeps both, and surplus
  // ".." steps stop at the root.
  const auto base = url::parse("http://a/b/c/d;p?q");
  ASSERT_TRUE(base);
  const std::pair<const char*, const char*> cases[] = {
      {"g", "http://a/b/c/g"}, {"./g", "http://a/b/c/g"},    {"/g", "http://a/g"},
      {"//g", "http://g/"},    {"?y", "http://a/b/c/d;p?y"}, {"#s", "http://a/b/c/d;p?q#s"},
      {"../..", "http://a/"},  {"../../../g", "http://a/g"}, {"", "http://a/b/c/d;p?q"},
  };
  for (const auto& [input, expected] : cases) {
    // The base is passed as a pointer, and a null pointer means there is none, in which case a
    // relative reference cannot be parsed.
    const auto resolved = url::parse(input, &*base);
    ASSERT_TRUE(resolved) << input;
    EXPECT_EQ(resolved->href(), expected) << input;
  }
  EXPECT_FALSE(url::parse("g", nullptr));
  const auto opaque = url::parse("sc:opaque?x");
  ASSERT_TRUE(opaque);
  // A path that does not start with a slash after the scheme is opaque and has no segments to
  // resolve against. Only a reference made of a fragment alone works with such a base; it keeps
  // the path and query.
  EXPECT_FALSE(url::parse("g", &*opaque));
  const auto with_fragment = url::parse("#frag", &*opaque);
  ASSERT_TRUE(with_fragment);
  EXPECT_EQ(with_fragment->href(), "sc:opaque?x#frag");
}

TEST(UrlParse, HrefCanLeaveOutTheFragment) {
  const auto parsed = url::parse("pellory://x/y?z#frag");
  ASSERT_TRUE(parsed);
  // The argument true leaves the fragment out of the written text only; the parsed URL still holds
  // it. The query and fragment members are stored without their "?" and "#".
  EXPECT_EQ(parsed->href(true), "pellory://x/y?z");
  EXPECT_EQ(parsed->fragment, "frag");
  EXPECT_EQ(parsed->query, "z");
}

TEST(UrlParse, EmptyQueryAndFragmentAreKept) {
  // A query or fragment that is present but empty has to stay apart from one that is absent, or
  // the "?" and "#" would be lost when the URL is written back.
  const auto parsed = url::parse("pellory://x?#");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->href(), "pellory://x?#");
  EXPECT_EQ(parsed->query, "");
  EXPECT_EQ(parsed->fragment, "");
}

}  // namespace
