#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "deep_link/handler.hpp"
#include "log_capture.hpp"
#include "names/log_targets.hpp"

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
    return {"pellory",
            [this](const nlohmann::ordered_json& record) -> std::optional<std::string> {
              if (emit_error) return emit_error;
              emitted.push_back(record.dump());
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
  EXPECT_EQ(dl::deep_link_ready(inbox)->dump(), "[]");
  EXPECT_TRUE(inbox.ready());
}

TEST(Inbox, KeepsTheNewest32AndNumbersFromOne) {
  LogCapture capture(pellory::log_targets::deep_link);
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
  EXPECT_EQ(dl::deep_link_ready(inbox)->dump(), "[]");
}

TEST(Inbox, ReadyReturnsQueuedRecordsAsAJsonArray) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://a", "pellory://auth/callback?code=c1&state=s"}));
  EXPECT_EQ(dl::deep_link_ready(inbox)->dump(),
            R"([{"id":1,"url":"pellory://a","route":"/a","action":{"kind":"other"}},)"
            R"({"id":2,"url":"pellory://auth/callback?code=c1&state=s","route":"/auth/callback",)"
            R"("action":{"kind":"auth-callback","code":"c1"}}])");
}

TEST(Inbox, EmitsOnceReadyAndQueuesAgainAfterAReload) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  EXPECT_EQ(dl::deep_link_ready(inbox)->dump(), "[]");
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://b"}));
  ASSERT_EQ(windows.emitted.size(), 1u);
  EXPECT_EQ(windows.emitted[0], R"({"id":1,"url":"pellory://b","route":"/b","action":{"kind":"other"}})");
  EXPECT_EQ(inbox.queued(), 0u);

  inbox.reset_ready();  // the main page reloads
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://c"}));
  EXPECT_EQ(windows.emitted.size(), 1u);
  EXPECT_EQ(dl::deep_link_ready(inbox)->dump(),
            R"([{"id":2,"url":"pellory://c","route":"/c","action":{"kind":"other"}}])");
  EXPECT_EQ(windows.shown, 2);
}

TEST(Inbox, ARequestOfAReplacedDocumentLeavesTheQueueAndReadinessToTheNewOne) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  inbox.shown("page-one");
  EXPECT_EQ(dl::deep_link_ready(inbox, "page-one")->dump(), "[]");
  EXPECT_TRUE(inbox.ready());

  inbox.shown("page-two");  // the main window shows another document
  EXPECT_FALSE(inbox.ready());
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://d"}));
  // The first page's request, answered after the second page came: it subscribes nobody.
  auto late = dl::deep_link_ready(inbox, "page-one");
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().message, "the page that asked for its deep links has been replaced");
  EXPECT_FALSE(inbox.ready());
  EXPECT_EQ(inbox.queued(), 1u);
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://e"}));
  EXPECT_TRUE(windows.emitted.empty());
  EXPECT_THAT(capture.lines(), ::testing::Contains(::testing::HasSubstr("links stay queued")));

  EXPECT_EQ(dl::deep_link_ready(inbox, "page-two")->dump(),
            R"([{"id":1,"url":"pellory://d","route":"/d","action":{"kind":"other"}},)"
            R"({"id":2,"url":"pellory://e","route":"/e","action":{"kind":"other"}}])");
  EXPECT_TRUE(inbox.ready());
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
  LogCapture capture(pellory::log_targets::deep_link);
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
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::handle_deep_links(inbox, windows.target(), links({"other://x?foo=bar", "pellory://oauth/done?error=a+b"}));
  EXPECT_THAT(capture.lines(),
              ElementsAre("[warning] deep link ignored (not an pellory:// link): other://x?foo=***",
                          "[warning] deep link ignored (malformed `error`): pellory://oauth/done?error=***"));
  EXPECT_EQ(windows.shown, 0);
  EXPECT_EQ(inbox.queued(), 0u);
}

TEST(HandleDeepLinks, AFailedEmissionDropsTheRecordButStillShowsMain) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  windows.emit_error = "the window is gone";
  (void)dl::deep_link_ready(inbox);
  dl::handle_deep_links(inbox, windows.target(), links({"pellory://x#secret"}));
  EXPECT_THAT(capture.lines(), ElementsAre("[info] deep link received: pellory://x",
                                           "[error] could not deliver deep link 1: the window is gone"));
  EXPECT_EQ(windows.shown, 1);
  EXPECT_EQ(inbox.queued(), 0u);
}

TEST(HandleDeepLinks, TooLongLinksAreLoggedShortened) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  const std::string path(5000, 'p');
  dl::handle_deep_links(inbox, windows.target(), {*url::parse("pellory://x/" + path)});
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0], "[warning] deep link ignored (longer than 4096 bytes): pellory://x/" +
                                    path.substr(0, 256 - 12) + "\xE2\x80\xA6");
}

// Launch arguments as the system hands them over: the program path first.
dl::LaunchArguments second_launch(std::vector<std::string> links) {
  links.insert(links.begin(), "/usr/bin/pellory");
  return {std::move(links), dl::Launch::second};
}
dl::LaunchArguments first_launch(std::vector<std::string> arguments, bool relaunched = false) {
  arguments.insert(arguments.begin(), "/usr/bin/pellory");
  return {std::move(arguments), dl::Launch::first, relaunched};
}

std::vector<std::string> hrefs(const std::vector<url::Url>& links) {
  std::vector<std::string> out;
  for (const auto& link : links) out.push_back(link.href());
  return out;
}

struct ArgumentsCase {
  dl::LaunchArguments launch;
  std::vector<std::string> links;  // as written back
};

TEST(LaunchArguments, AnArgumentIsALinkWhenItParsesAsAUrlOfTheScheme) {
  const std::vector<ArgumentsCase> cases = {
      // The URL Standard strips leading and trailing C0 controls and spaces, and removes tabs
      // and newlines anywhere; the scheme is read without regard to case.
      {second_launch({" pellory://a/x"}), {"pellory://a/x"}},
      {second_launch({"\t\x01pellory://a/x \n"}), {"pellory://a/x"}},
      {second_launch({"pel\tlory://a/x"}), {"pellory://a/x"}},
      {second_launch({"PELLORY://two?x=1"}), {"pellory://two?x=1"}},
      {second_launch({"pellory:auth/callback?code=c"}), {"pellory:auth/callback?code=c"}},
      // Bytes that are not UTF-8 are read as U+FFFD and written back percent-encoded.
      {second_launch({"pellory://se\xfftings/x"}), {"pellory://se%EF%BF%BDtings/x"}},
      {second_launch({"pellory://x?v=\xc3"}), {"pellory://x?v=%EF%BF%BD"}},
      // Not a URL of the scheme.
      {second_launch({"other://x?foo=bar"}), {}},
      {second_launch({"pellorys://x"}), {}},
      {second_launch({"xpellory://x"}), {}},
      {second_launch({"pellory"}), {}},
      {second_launch({"/home/u/pellory://x"}), {}},
      {second_launch({"--autostart"}), {}},
      {second_launch({""}), {}},
      // A second launch passes a link on only when it is the one argument after the program path.
      {second_launch({}), {}},
      {second_launch({"pellory://a", "pellory://b"}), {}},
      {second_launch({"--autostart", "pellory://a"}), {}},
      {dl::LaunchArguments{{}, dl::Launch::second}, {}},
      // The first launch takes every link among its arguments.
      {first_launch({"pellory://a", "--autostart", " PELLORY://b", "other://c"}), {"pellory://a", "pellory://b"}},
      {first_launch({}), {}},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.launch.arguments) shown += "[" + a + "]";
    EXPECT_EQ(hrefs(dl::links_in_arguments(c.launch, "pellory")), c.links) << shown;
  }
  // With no scheme configured, nothing is a link.
  EXPECT_TRUE(dl::links_in_arguments(second_launch({"pellory://a"}), "").empty());
}

TEST(LaunchArguments, ASecondLaunchWithABadByteIsDeliveredAsWrittenBackAndLoggedRedacted) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  (void)dl::deep_link_ready(inbox);
  dl::take_launch_arguments(inbox, windows.target(), second_launch({"pellory://se\xfftings/x?k=\xff\xfe#f\x80"}));
  EXPECT_THAT(capture.lines(), ElementsAre("[info] deep link received: pellory://se%EF%BF%BDtings/x?k=***"));
  ASSERT_EQ(windows.emitted.size(), 1u);
  EXPECT_EQ(windows.emitted[0], R"({"id":1,"url":"pellory://se%EF%BF%BDtings/x?k=%EF%BF%BD%EF%BF%BD#f%EF%BF%BD",)"
                                R"("route":"/se%EF%BF%BDtings/x","action":{"kind":"other"}})");
  EXPECT_EQ(windows.shown, 1);
}

TEST(LaunchArguments, ASecondLaunchWithoutALinkPassesNothingOn) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  for (const auto& launch :
       {second_launch({}), second_launch({"other://x?foo=bar"}), second_launch({"pellory://a", "pellory://b"}),
        dl::LaunchArguments{{}, dl::Launch::second}})
    dl::take_launch_arguments(inbox, windows.target(), launch);
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(windows.shown, 0);
  EXPECT_EQ(inbox.queued(), 0u);
}

TEST(LaunchArguments, FirstLaunchLinksAreDroppedAfterAnUpdateRelaunch) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::take_launch_arguments(inbox, windows.target(), first_launch({"pellory://auth/callback?code=c"}, true));
  EXPECT_THAT(capture.lines(), ElementsAre("[info] relaunched after an update; not replaying 1 launch link(s)"));
  EXPECT_EQ(inbox.queued(), 0u);
  EXPECT_EQ(windows.shown, 0);
}

TEST(LaunchArguments, FirstLaunchLinksAreHandledInTheirOrder) {
  LogCapture capture(pellory::log_targets::deep_link);
  dl::Inbox inbox;
  FakeApplicationWindows windows;
  dl::take_launch_arguments(inbox, windows.target(), first_launch({"pellory://a", "--autostart", "pellory://b"}));
  EXPECT_EQ(inbox.queued(), 2u);
  EXPECT_EQ(windows.shown, 1);
  EXPECT_EQ((*dl::deep_link_ready(inbox))[1]["url"], "pellory://b");
  dl::take_launch_arguments(inbox, windows.target(), first_launch({}));
  EXPECT_EQ(windows.shown, 1);
  // No argument list at all, not even the program path: it could not be read.
  dl::take_launch_arguments(inbox, windows.target(), {{}, dl::Launch::first});
  EXPECT_EQ(capture.lines().back(),
            "[warning] could not read the launch deep link: the program's arguments could not be read");
}

}  // namespace
