// A bounded, deterministic fuzz run over the link parser, the checks and the log redaction:
// random and mutated links (invalid UTF-8 and control characters included) must never crash,
// and what reaches the log must never carry a query value, a fragment or credentials.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

#include "deep_link/handler.hpp"
#include "log_capture.hpp"
#include "names/log_targets.hpp"

namespace dl = pellory::deep_link;
namespace url = framework::url;

namespace {

constexpr int mutation_rounds = 30000;
constexpr int marker_rounds = 3000;

const std::vector<std::string> seeds = {
    "pellory://auth/callback?code=abc&state=xyz",
    "pellory://oauth/done?nonce=n&error=access_denied#frag",
    "PELLORY://user:pass@settings/x?foo=bar&foo=baz&b+c=1#top",
    "pellory:auth/callback?code=a%2Db",
    "pellory:///a/b//c/?&&=&x",
    "pellory://[::1]:80/p?q",
    "other://x?foo=bar",
    "http://u:p@example.com:8080/a/../b?x=1#y",
    "file:///C:/x?y",
    "pellory://%C3%A9/%FF?%zz=%41",
    "pellory://",
};

const std::string bytes_of_interest =
    std::string("?&=#@:/\\[]%+.~ \t\r\n\x01\x7f", 21) + "\xff\xc3\xe2\x80\xa6\xf0\xed";

bool valid_utf8(const std::string& text) { return url::utf8_repair(text) == text; }

std::string mutate(std::string text, std::mt19937_64& rng) {
  std::uniform_int_distribution<int> what(0, 5);
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    const std::size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
    switch (what(rng)) {
      case 0:  // insert a byte that matters to the grammar
        text.insert(at, 1, bytes_of_interest[rng() % bytes_of_interest.size()]);
        break;
      case 1:  // insert any byte
        text.insert(at, 1, static_cast<char>(rng() % 256));
        break;
      case 2:  // delete a run
        if (!text.empty() && at < text.size()) text.erase(at, 1 + rng() % 4);
        break;
      case 3:  // replace a byte
        if (!text.empty() && at < text.size()) text[at] = static_cast<char>(rng() % 256);
        break;
      case 4:  // splice in part of another seed
      {
        const auto& other = seeds[rng() % seeds.size()];
        const std::size_t from = rng() % other.size();
        text.insert(at, other.substr(from, 1 + rng() % 12));
        break;
      }
      case 5:  // repeat a piece, sometimes enough to cross the length limits
      {
        if (text.empty()) break;
        const std::size_t from = rng() % text.size();
        const std::string piece = text.substr(from, 1 + rng() % 8);
        const std::size_t times = (rng() % 16 == 0) ? 600 : 1 + rng() % 3;
        for (std::size_t i = 0; i < times; ++i) text.insert(at, piece);
        break;
      }
    }
  }
  return text;
}

// The redacted form keeps no value, fragment or credential.
void expect_redacted(const url::Url& link, const std::string& input) {
  const std::string logged = dl::redact_deep_link(link);
  ASSERT_TRUE(valid_utf8(logged)) << input;
  ASSERT_LE(logged.size(), 256u + 3u) << input;
  const bool cut = logged.size() > 256;
  if (cut) return;  // a cut text need not parse again; nothing was added before the cut
  const auto again = url::parse(logged);
  ASSERT_TRUE(again.has_value()) << input << " -> " << logged;
  EXPECT_FALSE(again->fragment.has_value()) << input;
  EXPECT_TRUE(again->username.empty()) << input;
  EXPECT_TRUE(again->password.empty()) << input;
  for (const auto& [name, value] : url::parse_form_urlencoded(again->query.value_or("")))
    ASSERT_EQ(value, "***") << input << " -> " << logged;
}

TEST(DeepLinkFuzz, MutatedLinksNeverCrashOrLeakValues) {
  std::mt19937_64 rng(20240611);
  int parsed_count = 0;
  int accepted_count = 0;
  for (int round = 0; round < mutation_rounds; ++round) {
    const std::string input = mutate(seeds[rng() % seeds.size()], rng);
    const auto link = url::parse(input);
    if (!link) continue;
    ++parsed_count;
    const std::string href = link->href();
    // Written-back URLs are ASCII and parse to themselves.
    for (unsigned char c : href) ASSERT_LT(c, 0x80) << input;
    const auto reparsed = url::parse(href);
    ASSERT_TRUE(reparsed.has_value()) << input << " -> " << href;
    ASSERT_EQ(reparsed->href(), href) << input;

    expect_redacted(*link, input);

    const auto checked = dl::check_deep_link(*link, "pellory");
    if (checked) {
      const auto* accepted = &*checked;
      ++accepted_count;
      ASSERT_LE(accepted->url.size(), dl::max_link_bytes);
      ASSERT_EQ(accepted->route.front(), '/');
      // Accepted records are ASCII, so their strict (throwing) serialisation always succeeds.
      const auto text = dl::serialize_deep_link({1, accepted->url, accepted->route, accepted->action}).dump();
      ASSERT_FALSE(nlohmann::json::parse(text, nullptr, false).is_discarded()) << input;
    }
  }
  // The run must have exercised the parser and the checks, not only failures.
  EXPECT_GT(parsed_count, mutation_rounds / 4);
  EXPECT_GT(accepted_count, mutation_rounds / 20);
}

TEST(DeepLinkFuzz, RandomBytesNeverCrash) {
  std::mt19937_64 rng(7);
  int parsed_count = 0;
  for (int round = 0; round < mutation_rounds; ++round) {
    std::string input = "pellory:";
    const std::size_t length = rng() % 64;
    for (std::size_t i = 0; i < length; ++i)
      input.push_back((rng() % 3 == 0) ? bytes_of_interest[rng() % bytes_of_interest.size()]
                                       : static_cast<char>(rng() % 256));
    const auto link = url::parse(input);
    if (!link) continue;
    ++parsed_count;
    expect_redacted(*link, input);
    (void)dl::check_deep_link(*link, "pellory");
  }
  EXPECT_GT(parsed_count, mutation_rounds / 2);
}

// Values, fragments and passwords carry a marker; no log line of the handler may show it.
TEST(DeepLinkFuzz, SecretPartsNeverReachTheLog) {
  const std::string marker = "S3CR3T";
  // Anything but the separators that would move the marker out of a value.
  const std::string filler = std::string("abcXYZ019-._~+%2F%26%3D%23 \x01\x7f", 31) + "\xff\xe2\x80\xa6";
  std::mt19937_64 rng(99);
  auto noise = [&](std::size_t max) {
    std::string out;
    const std::size_t n = rng() % (max + 1);
    for (std::size_t i = 0; i < n; ++i) out.push_back(filler[rng() % filler.size()]);
    return out;
  };
  const std::vector<std::string> routes = {"auth/callback", "oauth/done", "settings/x", "", "a/b//c"};
  LogCapture capture(pellory::log_targets::deep_link, 4 * marker_rounds);
  dl::Inbox inbox;
  dl::DeliveryTarget target{"pellory", [](const nlohmann::ordered_json&) { return std::optional<std::string>(); },
                            [] {}};
  for (int round = 0; round < marker_rounds; ++round) {
    std::string link = (rng() % 2 ? "pellory://" : "PeLLory://");
    const auto& route = routes[rng() % routes.size()];
    // Credentials need a host after them, or the link does not parse at all.
    if (!route.empty() && rng() % 3 == 0) link += "user" + noise(3) + ":" + noise(2) + marker + noise(2) + "@";
    link += route;
    const int pairs = static_cast<int>(rng() % 4);
    for (int p = 0; p < pairs; ++p) {
      link += (p == 0 ? "?" : "&");
      static const char* names[] = {"code", "nonce", "error", "state", "x"};
      link += names[rng() % 5];
      link += "=" + noise(4) + marker + noise(4);
    }
    if (rng() % 2) link += "#" + noise(3) + marker + "?&=" + noise(3);
    if (rng() % 10 == 0) link += std::string(300, 'v');  // long enough to be cut in the log
    const auto parsed = url::parse(link);
    ASSERT_TRUE(parsed.has_value()) << link;
    dl::handle_deep_links(inbox, target, {*parsed});
    (void)dl::deep_link_ready(inbox);
    if (round % 2) inbox.reset_ready();
  }
  const auto lines = capture.lines();
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(marker), std::string::npos) << line;
    EXPECT_TRUE(valid_utf8(line)) << line;
  }
}

}  // namespace
