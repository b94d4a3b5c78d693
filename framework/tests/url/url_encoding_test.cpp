/*
 * Exercises the byte-level helpers beneath URL parsing: form pairs, percent-encoding and decoding,
 * UTF-8 repair and IPv6 text. The helpers are called directly with fixed inputs and no state is
 * shared. Malformed escapes and bytes are expected to be kept or replaced, while a malformed IPv6
 * address is refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/url.hpp"

namespace url = framework::url;

namespace {

TEST(FormUrlencoded, ParsesPairsLikeABrowser) {
  // Empty pieces between ampersands are skipped, and only the first "=" splits, so "g==h" gives
  // the value "=h". The malformed "%zz" stays as text, whereas "%FF" decodes to a byte that is not
  // UTF-8 and becomes U+FFFD.
  const auto pairs = url::parse_form_urlencoded("a=b&&c&d=%zz&e+f=1%2B&=x&g==h&%C3%A9=%FF");
  const url::FormPairs expected = {
      {"a", "b"}, {"c", ""}, {"d", "%zz"}, {"e f", "1+"}, {"", "x"}, {"g", "=h"}, {"\xc3\xa9", "\xef\xbf\xbd"},
  };
  EXPECT_EQ(pairs, expected);
  EXPECT_TRUE(url::parse_form_urlencoded("").empty());
  EXPECT_TRUE(url::parse_form_urlencoded("&&&").empty());
}

TEST(FormUrlencoded, SerialisesWithTheFormSet) {
  EXPECT_EQ(url::serialize_form_urlencoded({{"b c", "1"}}), "b+c=1");
  EXPECT_EQ(url::serialize_form_urlencoded({{"a~*-._", "!'()"}, {"x", "&=+%"}}),
            "a%7E*-._=%21%27%28%29&x=%26%3D%2B%25");
  EXPECT_EQ(url::serialize_form_urlencoded({{"\xe2\x80\xa6", ""}}), "%E2%80%A6=");
}

TEST(PercentEncoding, SetsGrowByInclusion) {
  // One sample runs through all sets, so the expected strings can be compared column by column.
  // The control byte, DEL and the two-byte letter at the end are encoded by each set. Fragment
  // encodes the backtick but not "#", and query does the reverse; from path on, each set adds to
  // the one before.
  const std::string sample = " \"#<>?^`{}/:;=@[\\]|$%&+,!'()~*\x01\x7f\xc3\xa9";
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::c0_control), " \"#<>?^`{}/:;=@[\\]|$%&+,!'()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::fragment),
            "%20%22#%3C%3E?^%60{}/:;=@[\\]|$%&+,!'()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::query),
            "%20%22%23%3C%3E?^`{}/:;=@[\\]|$%&+,!'()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::special_query),
            "%20%22%23%3C%3E?^`{}/:;=@[\\]|$%&+,!%27()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::path),
            "%20%22%23%3C%3E%3F%5E%60%7B%7D/:;=@[\\]|$%&+,!'()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::userinfo),
            "%20%22%23%3C%3E%3F%5E%60%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%7C$%&+,!'()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::component),
            "%20%22%23%3C%3E%3F%5E%60%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%7C%24%25%26%2B%2C!'()~*%01%7F%C3%A9");
  EXPECT_EQ(url::percent_encode(sample, url::EncodeSet::form_urlencoded),
            "%20%22%23%3C%3E%3F%5E%60%7B%7D%2F%3A%3B%3D%40%5B%5C%5D%7C%24%25%26%2B%2C%21%27%28%29%7E*%01%7F%C3%A9");
}

TEST(PercentEncoding, DecodesOnlyWellFormedEscapes) {
  // After "A--", "%zz" lacks hex digits and "%4%" has only one before the next percent sign, so
  // both are copied as they stand.
  EXPECT_EQ(url::percent_decode("%41%2d%2D%zz%4%"), "A--%zz%4%");
  // The length is given because a plain literal would end at the NUL byte.
  EXPECT_EQ(url::percent_decode("%00%FF"), std::string("\0\xff", 2));
  EXPECT_EQ(url::percent_decode("%"), "%");
  EXPECT_EQ(url::percent_decode("a%4"), "a%4");
}

TEST(Utf8Repair, ReplacesEachMaximalInvalidSubpart) {
  EXPECT_EQ(url::utf8_repair("ok \xf0\x9f\x98\x80"), "ok \xf0\x9f\x98\x80");
  // A sequence cut short counts as one error and gives one U+FFFD. 0xC0 can never start a
  // character, so it and the byte after it are replaced separately.
  EXPECT_EQ(url::utf8_repair("\xf0\x9f\x98"), "\xef\xbf\xbd");
  EXPECT_EQ(url::utf8_repair("\xc0\xaf"), "\xef\xbf\xbd\xef\xbf\xbd");
  EXPECT_EQ(url::utf8_repair("a\x80z"), "a\xef\xbf\xbdz");
}

TEST(Ipv6, ParsesAndCompresses) {
  // The longest run of zero groups becomes "::", the first one on a tie, and a single zero group
  // is written out. In the last row 192.168 is c0a8 and 0.1 is 1.
  const std::pair<const char*, const char*> cases[] = {
      {"::", "[::]"},
      {"::1", "[::1]"},
      {"1:0:0:1:0:0:0:1", "[1:0:0:1::1]"},
      {"1:0:0:2:3:0:0:4", "[1::2:3:0:0:4]"},
      {"1:2:3:4:5:6:7:8", "[1:2:3:4:5:6:7:8]"},
      {"1:0:2:3:4:5:6:7", "[1:0:2:3:4:5:6:7]"},
      {"FFFF::0001", "[ffff::1]"},
      {"::ffff:192.168.0.1", "[::ffff:c0a8:1]"},
  };
  for (const auto& [input, expected] : cases) {
    const auto address = url::parse_ipv6(input);
    ASSERT_TRUE(address) << input;
    EXPECT_EQ(url::serialize_ipv6(*address), expected) << input;
  }
  // A dotted tail fills two groups, so seven groups before it make nine, one too many.
  for (const char* bad : {"", ":", ":1", "1:", "1::2::3", "1:2:3:4:5:6:7:8:9", "12345::", "::1.2.3", "::1.2.3.256",
                          "::01.2.3.4", "1:2:3:4:5:6:7:1.2.3.4", "g::"}) {
    EXPECT_FALSE(url::parse_ipv6(bad)) << bad;
  }
}

}  // namespace
