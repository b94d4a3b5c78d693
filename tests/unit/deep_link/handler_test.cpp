#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "deep_link/handler.hpp"
#include "log_capture.hpp"

namespace dl = pellory::deep_link;
namespace url = framework::url;
using testing::ElementsAre;

namespace {

// Records what delivery asked of the application.
struct FakeApplicationWindows {
  std::vector<std::string> emitted;
  int shown = 0;
  std::optional<std::string> emit_error;

  dl::DeliveryTarget target() {
    return {[this](const std::string& payload) -> std::optional<std::string> {
              if (emit_error) return emit_error;
              emitted.push_back(payload);
              return std::nullopt;
            },
            [this] { ++shown; }};
  }
};

std::vector<url::Url> links(std::initializer_list<const char*> texts) {
  std::vector<url::Url> out;
  for (const char* text : texts) out.push_back(*url::parse(text));
  return out;
}

std::string link_number(int i) { return "pellory://settings/n" + std::to_string(i) + "?v=" + std::to_string(i); }

TEST(Inbox, StartsEmptyAndNotReady) {
  dl::Inbox inbox;
  EXPECT_FALSE(inbox.ready());
  EXPECT_EQ(dl::deep_link_ready(inbox), "[]");
  EXPECT_TRUE(inbox.ready());
}

TEST(Inbox, KeepsTheNewest32AndNumbersFromOne) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  std::vector<url::Url> batch;
  for (int i = 1; i <= 40; ++i) batch.push_back(*url::parse(link_number(i)));
  dl::handle_deep_links(inbox, windows.target(), batch);
  EXPECT_EQ(inbox.queued(), 32u);
  EXPECT_TRUE(windows.emitted.empty());
  EXPECT_EQ(windows.shown, 1);

  const auto records = inbox.take_when_ready();
  ASSERT_EQ(records.size(), 32u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].id, i + 9);
    EXPECT_EQ(records[i].url, link_number(static_cast<int>(i) + 9));
  }
  EXPECT_EQ(dl::deep_link_ready(inbox), "[]");
}

TEST(Inbox, ReadyReturnsQueuedRecordsAsAJsonArray) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://a", "pellory://auth/callback?code=c1&state=s"}));
  EXPECT_EQ(dl::deep_link_ready(inbox),
            R"([{"id":1,"url":"pellory://a","route":"/a","action":{"kind":"other"}},)"
            R"({"id":2,"url":"pellory://auth/callback?code=c1&state=s","route":"/auth/callback",)"
            R"("action":{"kind":"auth-callback","code":"c1"}}])");
}

TEST(Inbox, EmitsOnceReadyAndQueuesAgainAfterAReload) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  EXPECT_EQ(dl::deep_link_ready(inbox), "[]");
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://b"}));
  ASSERT_EQ(windows.emitted.size(), 1u);
  EXPECT_EQ(windows.emitted[0], R"({"id":1,"url":"pellory://b","route":"/b","action":{"kind":"other"}})");
  EXPECT_EQ(inbox.queued(), 0u);

  inbox.reset_ready();  // the main page reloads
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://c"}));
  EXPECT_EQ(windows.emitted.size(), 1u);
  EXPECT_EQ(dl::deep_link_ready(inbox), R"([{"id":2,"url":"pellory://c","route":"/c","action":{"kind":"other"}}])");
  EXPECT_EQ(windows.shown, 2);
}

TEST(Inbox, EveryConcurrentRecordIsEmittedOrQueuedNeverBoth) {
  dl::Inbox inbox;
  std::vector<std::uint64_t> emitted;
  std::vector<std::uint64_t> returned;
  std::thread producer([&] {
    for (int i = 0; i < 30; ++i) {
      auto accepted = inbox.accept({"pellory://x", "/x", dl::Other{}});
      if (accepted.emit_now) emitted.push_back(accepted.record.id);
    }
  });
  std::thread consumer([&] {
    for (const auto& record : inbox.take_when_ready()) returned.push_back(record.id);
  });
  producer.join();
  consumer.join();
  for (const auto& record : inbox.take_when_ready()) returned.push_back(record.id);
  std::vector<std::uint64_t> all = returned;
  all.insert(all.end(), emitted.begin(), emitted.end());
  std::sort(all.begin(), all.end());
  std::vector<std::uint64_t> expected(30);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(all, expected);
}

TEST(HandleDeepLinks, OneRejectedOneAcceptedLogsBothAndShowsOnce) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://auth/callback?state=zz", "pellory://x?k=v"}));
  EXPECT_THAT(capture.lines(),
              ElementsAre("[warning] deep link ignored (missing `code`): pellory://auth/callback?state=***",
                          "[info] deep link received: pellory://x?k=***",
                          "[info] deep link queued until the web app subscribes"));
  EXPECT_EQ(windows.shown, 1);
}

TEST(HandleDeepLinks, AllRejectedLeavesTheWindowsAlone) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::handle_deep_links(inbox, windows.target(), links({"other://x?foo=bar", "pellory://oauth/done?error=a+b"}));
  EXPECT_THAT(capture.lines(), ElementsAre("[warning] deep link ignored (not an other:// link): other://x?foo=***",
                                           "[warning] deep link ignored (malformed `error`): pellory://oauth/done?error=***"));
  EXPECT_EQ(windows.shown, 0);
  EXPECT_EQ(inbox.queued(), 0u);
}

TEST(HandleDeepLinks, AFailedEmissionDropsTheRecordButStillShowsMain) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  windows.emit_error = "the window is gone";
  dl::deep_link_ready(inbox);
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://x#secret"}));
  EXPECT_THAT(capture.lines(), ElementsAre("[info] deep link received: pellory://x",
                                           "[error] could not deliver deep link 1: the window is gone"));
  EXPECT_EQ(windows.shown, 1);
  EXPECT_EQ(inbox.queued(), 0u);
}

TEST(HandleDeepLinks, TooLongLinksAreLoggedShortened) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  const std::string path(5000, 'p');
  dl::handle_deep_links(inbox, windows.target(), {*url::parse("pellory://x/" + path)});
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "[warning] deep link ignored (longer than 4096 bytes): pellory://x/" +
                                    path.substr(0, 256 - 12) + "\xE2\x80\xA6");
}

TEST(ReceiveDeepLinks, TakesAJsonArrayOfUrlStrings) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::receive_deep_links(inbox, windows.target(), R"(["pellory://one","PELLORY://two?x=1"])");
  const auto records = inbox.take_when_ready();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].url, "pellory://one");
  EXPECT_EQ(records[1].url, "pellory://two?x=1");
  EXPECT_EQ(windows.shown, 1);
}

TEST(ReceiveDeepLinks, IgnoresAnythingElseSilently) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  for (const char* payload : {"", "not json", "{}", R"("pellory://x")", R"(["pellory://x", 3])",
                              R"(["pellory://x", "no scheme"])", "[\"pellory://x\xff\"]", "null"}) {
    dl::receive_deep_links(inbox, windows.target(), payload);
  }
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(windows.shown, 0);
  EXPECT_EQ(inbox.queued(), 0u);
  // An empty array is a batch of nothing.
  dl::receive_deep_links(inbox, windows.target(), "[]");
  EXPECT_EQ(windows.shown, 0);
}

TEST(ReplayLaunchLinks, DropsThemAfterAnUpdateRelaunch) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::replay_launch_links(inbox, windows.target(), {links({"pellory://auth/callback?code=c"}), std::nullopt}, true);
  EXPECT_THAT(capture.lines(), ElementsAre("[info] relaunched after an update; not replaying 1 launch link(s)"));
  EXPECT_EQ(inbox.queued(), 0u);
  EXPECT_EQ(windows.shown, 0);
}

TEST(ReplayLaunchLinks, HandlesThemOtherwise) {
  LogCapture capture("pellory_desktop_lib::deep_link");
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::replay_launch_links(inbox, windows.target(), {links({"pellory://a", "pellory://b"}), std::nullopt}, false);
  EXPECT_EQ(inbox.queued(), 2u);
  EXPECT_EQ(windows.shown, 1);
  dl::replay_launch_links(inbox, windows.target(), {{}, std::nullopt}, false);
  EXPECT_EQ(windows.shown, 1);
  dl::replay_launch_links(inbox, windows.target(), {{}, std::string("no arguments")}, false);
  EXPECT_EQ(capture.lines().back(), "[warning] could not read the launch deep link: no arguments");
}

}  // namespace
