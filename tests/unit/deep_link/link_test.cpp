#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deep_link/link.hpp"

namespace dl = pellory::deep_link;
namespace url = framework::url;

namespace {

constexpr char scheme[] = "pellory";

url::Url parsed(const std::string& text) {
  auto link = url::parse(text);
  EXPECT_TRUE(link.has_value()) << text;
  return link.value_or(url::Url{});
}

struct CheckCase {
  std::string link;
  std::string expected;  // "reject: <reason>" or "<route> <action JSON>"
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.link; }

std::string describe(const framework::Result<dl::CheckedLink>& result) {
  if (!result) return "reject: " + result.error().message;
  const auto& link = *result;
  return link.route + " " + dl::serialize_deep_link({0, link.url, link.route, link.action})["action"].dump();
}

class CheckTable : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckTable, AcceptsOrRejects) {
  EXPECT_EQ(describe(dl::check_deep_link(parsed(GetParam().link), scheme)), GetParam().expected);
}

const std::string code512(512, 'a');
const std::string code513(513, 'a');

const CheckCase check_cases[] = {
    {"PELLORY://settings?foo=1", R"(/settings {"kind":"other"})"},
    {"pellory://AUTH/callback", R"(/AUTH/callback {"kind":"other"})"},
    {"pellory://settings/x?foo=bar", R"(/settings/x {"kind":"other"})"},
    {"pellory://", R"(/ {"kind":"other"})"},
    {"pellory://a/b//c", R"(/a/b//c {"kind":"other"})"},
    {"pellory://auth/callback/?code=x", R"(/auth/callback {"kind":"auth-callback","code":"x"})"},
    {"pellory:///auth/callback?code=x", R"(/auth/callback {"kind":"auth-callback","code":"x"})"},
    {"pellory:auth/callback?code=x", R"(/auth/callback {"kind":"auth-callback","code":"x"})"},
    // Every leading slash of the path goes, inner ones stay.
    {"pellory://auth//callback?code=x", R"(/auth/callback {"kind":"auth-callback","code":"x"})"},
    {"pellory://auth/x//callback//", R"(/auth/x//callback {"kind":"other"})"},
    {"pellory://auth/callback?code=Ab-9._~&state=s", R"(/auth/callback {"kind":"auth-callback","code":"Ab-9._~"})"},
    {"pellory://auth/callback?code=a%2Db", R"(/auth/callback {"kind":"auth-callback","code":"a-b"})"},
    {"pellory://auth/callback?code=" + code512, R"(/auth/callback {"kind":"auth-callback","code":")" + code512 + "\"}"},
    {"pellory://auth/callback", "reject: missing `code`"},
    {"pellory://auth/callback?state=x", "reject: missing `code`"},
    {"pellory://auth/callback?code=", "reject: malformed `code`"},
    {"pellory://auth/callback?code", "reject: malformed `code`"},
    {"pellory://auth/callback?code=a&code=a", "reject: malformed `code`"},
    {"pellory://auth/callback?code=a+b", "reject: malformed `code`"},
    {"pellory://auth/callback?code=a%20b", "reject: malformed `code`"},
    {"pellory://auth/callback?code=a=b", "reject: malformed `code`"},
    {"pellory://auth/callback?code=%C3%A9", "reject: malformed `code`"},
    {"pellory://auth/callback?code=" + code513, "reject: malformed `code`"},
    {"pellory://oauth/done?nonce=n1&error=x", R"(/oauth/done {"kind":"oauth-done","nonce":"n1"})"},
    {"pellory://oauth/done?nonce=n1&error=a+b", R"(/oauth/done {"kind":"oauth-done","nonce":"n1"})"},
    {"pellory://oauth/done?error=access_denied", R"(/oauth/done {"kind":"oauth-done","nonce":null})"},
    {"pellory://oauth/done", "reject: missing `nonce`"},
    {"pellory://oauth/done?other=1", "reject: missing `nonce`"},
    {"pellory://oauth/done?error=a+b", "reject: malformed `error`"},
    {"pellory://oauth/done?error=", "reject: malformed `error`"},
    {"pellory://oauth/done?nonce=&error=x", "reject: malformed `nonce`"},
    {"pellory://oauth/done?nonce=a&nonce=b", "reject: malformed `nonce`"},
    // The text names the program's scheme, whichever scheme the link has.
    {"other://x?foo=bar", "reject: not an pellory:// link"},
    {"https://example.com/auth/callback?code=x", "reject: not an pellory:// link"},
    {"pellorys://auth/callback?code=x", "reject: not an pellory:// link"},
    {"pellory-x:auth/callback?code=x", "reject: not an pellory:// link"},
};

INSTANTIATE_TEST_SUITE_P(Links, CheckTable, testing::ValuesIn(check_cases));

TEST(DeepLinkCheck, LengthLimitIsCheckedBeforeTheRoute) {
  // "pellory://auth/callback?code=" is 29 bytes; pad with a second parameter.
  const std::string head = "pellory://auth/callback?code=x&p=";
  const std::string at_limit = head + std::string(dl::max_link_bytes - head.size(), 'a');
  ASSERT_EQ(at_limit.size(), 4096u);
  EXPECT_EQ(describe(dl::check_deep_link(parsed(at_limit), scheme)),
            R"(/auth/callback {"kind":"auth-callback","code":"x"})");
  // One byte more, and with a route that would otherwise be rejected for its parameters.
  const std::string over = "pellory://auth/callback?p=" + std::string(dl::max_link_bytes + 1 - 26, 'a');
  ASSERT_EQ(over.size(), 4097u);
  EXPECT_EQ(describe(dl::check_deep_link(parsed(over), scheme)), "reject: longer than 4096 bytes");
  // The limit applies to the written-back text: a space becomes "%20".
  const std::string grows = "pellory://x/" + std::string(1400, ' ') + "y";
  EXPECT_EQ(describe(dl::check_deep_link(parsed(grows), scheme)), "reject: longer than 4096 bytes");
}

TEST(DeepLinkCheck, QueryValueDecodesAndChecks) {
  const auto link = parsed("pellory://x?a=1&b=%7E&c=&d=%41%42&d2");
  EXPECT_EQ(*dl::query_value(link, "a"), "1");
  EXPECT_EQ(*dl::query_value(link, "b"), "~");
  EXPECT_EQ(*dl::query_value(link, "d"), "AB");
  EXPECT_EQ(dl::query_value(link, "c").error(), (framework::Error{framework::ErrorKind::invalid, "malformed `c`"}));
  EXPECT_EQ(dl::query_value(link, "d2").error(), (framework::Error{framework::ErrorKind::invalid, "malformed `d2`"}));
  EXPECT_EQ(dl::query_value(link, "A").error(), (framework::Error{framework::ErrorKind::missing, "missing `A`"}));
}

TEST(DeepLinkRecord, SerialisesCompactlyInFieldOrder) {
  EXPECT_EQ(dl::serialize_deep_link({3, "pellory://settings/x?foo=bar", "/settings/x", dl::Other{}}).dump(),
            R"({"id":3,"url":"pellory://settings/x?foo=bar","route":"/settings/x","action":{"kind":"other"}})");
  EXPECT_EQ(dl::serialize_deep_link({1, "u", "/auth/callback", dl::AuthCallback{"c"}}).dump(),
            R"({"id":1,"url":"u","route":"/auth/callback","action":{"kind":"auth-callback","code":"c"}})");
  EXPECT_EQ(dl::serialize_deep_link({18446744073709551615u, "u\"", "/", dl::OauthDone{}}).dump(),
            R"({"id":18446744073709551615,"url":"u\"","route":"/","action":{"kind":"oauth-done","nonce":null}})");
  EXPECT_EQ(dl::serialize_deep_link({2, "u", "/oauth/done", dl::OauthDone{"n"}}).dump(),
            R"({"id":2,"url":"u","route":"/oauth/done","action":{"kind":"oauth-done","nonce":"n"}})");
}

TEST(DeepLinkRecord, KeepsItsKeyOrderWhenHandedOnAsAValue) {
  // The value is what travels to the page; its keys must not come out sorted on the way.
  const nlohmann::ordered_json record = dl::serialize_deep_link({1, "u", "/auth/callback", dl::AuthCallback{"c"}});
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "url", "route", "action"}));
  std::vector<std::string> action_keys;
  for (const auto& [key, value] : record["action"].items()) action_keys.push_back(key);
  EXPECT_EQ(action_keys, (std::vector<std::string>{"kind", "code"}));
}

struct RedactCase {
  std::string link;
  std::string logged;
};

std::ostream& operator<<(std::ostream& os, const RedactCase& c) { return os << c.link; }

class RedactTable : public testing::TestWithParam<RedactCase> {};

TEST_P(RedactTable, HidesValuesAndCredentials) {
  EXPECT_EQ(dl::redact_deep_link(parsed(GetParam().link)), GetParam().logged);
}

const RedactCase redact_cases[] = {
    {"pellory://settings/x?foo=bar&foo=baz&b+c=1#top", "pellory://settings/x?foo=***&foo=***&b+c=***"},
    {"other://x?foo=bar", "other://x?foo=***"},
    {"pellory://user:secret@host/p?q=1", "pellory://host/p?q=***"},
    {"pellory://user@host/p", "pellory://host/p"},
    {"pellory://auth/callback?code=abc&state=xyz", "pellory://auth/callback?code=***&state=***"},
    {"pellory://x?", "pellory://x"},
    {"pellory://x?&&#frag", "pellory://x"},
    {"pellory://x?flag", "pellory://x?flag=***"},
    {"pellory://x?%C3%A9=1&a%26b=2&=3", "pellory://x?%C3%A9=***&a%26b=***&=***"},
    {"pellory:opaque?v=1#f", "pellory:opaque?v=***"},
    {"https://u:p@example.com/a?token=t#x", "https://example.com/a?token=***"},
};

INSTANTIATE_TEST_SUITE_P(Links, RedactTable, testing::ValuesIn(redact_cases));

TEST(DeepLinkRedaction, CutsLongTextAtACharacterBoundary) {
  const std::string long_path = "pellory://x/" + std::string(300, 'p');
  const std::string logged = dl::redact_deep_link(parsed(long_path));
  EXPECT_EQ(logged, long_path.substr(0, 256) + "\xE2\x80\xA6");

  // Written-back URLs are ASCII, so a cut never lands inside a character; exactly 256 is not cut.
  const std::string exact = "pellory://x/" + std::string(256 - 12, 'p');
  EXPECT_EQ(dl::redact_deep_link(parsed(exact)), exact);
  // Redaction happens before the cut: a long value shrinks to "***".
  EXPECT_EQ(dl::redact_deep_link(parsed("pellory://x?v=" + std::string(1000, 's'))), "pellory://x?v=***");
}

}  // namespace

namespace {

TEST(DeepLinkRedaction, ShortenNeverSplitsACharacter) {
  const std::string ellipsis = "\xE2\x80\xA6";
  EXPECT_EQ(dl::shorten_for_log(std::string(256, 'a')), std::string(256, 'a'));
  EXPECT_EQ(dl::shorten_for_log(std::string(257, 'a')), std::string(256, 'a') + ellipsis);
  // "é" is two bytes: one straddling byte 256 is left out whole.
  const std::string straddling = std::string(255, 'a') + "\xC3\xA9" + "b";
  EXPECT_EQ(dl::shorten_for_log(straddling), std::string(255, 'a') + ellipsis);
  // A four-byte character that ends exactly at byte 256 stays.
  const std::string fits = std::string(252, 'a') + "\xF0\x9F\x98\x80" + "b";
  EXPECT_EQ(dl::shorten_for_log(fits), std::string(252, 'a') + "\xF0\x9F\x98\x80" + ellipsis);
}

}  // namespace
