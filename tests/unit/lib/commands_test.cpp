/*
 * Sends the application's page commands through the framework's dispatch and checks the replies.
 * The Commands fixture manages the state those commands use, and its call helper returns an Answer
 * that the reply fills in. deep_link_ready and sync_paused are answered before dispatch returns. A
 * secrets_set call with all its arguments is answered later, so its test has to run the GLib main
 * context with pump_until before reading the answer.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "lib/commands.hpp"
#include "secrets/secrets.hpp"
#include "secrets/secrets_error.hpp"
#include "shell/sync_state.hpp"
#include "tray/presence.hpp"

namespace {

using nlohmann::json;
using pellory::deep_link::Inbox;

struct Answer {
  bool ok = false;
  json value;
  int count = 0;
  // The thread the reply ran on, for checking that late answers come back to the main thread.
  std::thread::id thread;
};

// Runs the default GLib context without blocking until done() holds or five seconds pass. It
// returns silently on a timeout, so the caller must check the result itself.
template <typename F>
void pump_until(F done) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
}

pellory::deep_link::CheckedLink link(const std::string& route) {
  return {"pellory://" + route, "/" + route, pellory::deep_link::Other{}};
}

struct Commands : ::testing::Test {
  std::optional<framework::App> app;

  void SetUp() override {
    framework::AppBuilder builder;
    builder.manage_new<Inbox>();
    builder.manage(pellory::secrets::Secrets{});
    builder.manage_new<pellory::shell::SyncState>();
    builder.manage_new<pellory::tray::Presence>();
    builder.commands(pellory::lib::app_commands());
    app = builder.build_detached(framework::Context{});
  }

  // Through the framework's dispatch, as a page call would go.
  std::shared_ptr<Answer> call(const std::string& command, json args = json::object(), std::string window = "main") {
    auto answer = std::make_shared<Answer>();
    // The call carries a copy of the App, yet the tests see its effects through app, so copies
    // must share their managed state.
    framework::Invoke invoke{command, std::move(args), std::move(window),
                             framework::Reply(command,
                                              [answer](bool ok, json value) {
                                                answer->ok = ok;
                                                answer->value = std::move(value);
                                                answer->count++;
                                                answer->thread = std::this_thread::get_id();
                                              }),
                             std::make_shared<framework::App>(*app)};
    app->dispatch(invoke);
    return answer;
  }
};

TEST_F(Commands, DeepLinkReadyWithNothingQueuedSetsReady) {
  auto& inbox = app->state<Inbox>();
  EXPECT_FALSE(inbox.ready());
  auto a = call("deep_link_ready");
  EXPECT_EQ(a->count, 1);  // answered before dispatch returned
  EXPECT_TRUE(a->ok);
  // An empty queue is answered with an empty array, not null, so the page can loop over it
  // directly.
  EXPECT_EQ(a->value, json::array());
  EXPECT_TRUE(inbox.ready());
}

TEST_F(Commands, DeepLinkReadyReturnsQueuedLinksOldestFirstThenNothing) {
  auto& inbox = app->state<Inbox>();
  // Until the page has reported ready, accept queues a link and says not to emit it; ids count up
  // from 1 in order of arrival.
  for (const char* route : {"one", "two", "three"}) EXPECT_FALSE(inbox.accept(link(route)).emit_now);
  auto first = call("deep_link_ready");
  ASSERT_TRUE(first->ok);
  ASSERT_EQ(first->value.size(), 3u);
  EXPECT_EQ(first->value[0]["id"], 1);
  EXPECT_EQ(first->value[0]["route"], "/one");
  EXPECT_EQ(first->value[1]["id"], 2);
  EXPECT_EQ(first->value[2]["id"], 3);
  EXPECT_EQ(first->value[2]["route"], "/three");
  // The call drained the queue, so no link is handed over twice.
  EXPECT_EQ(inbox.queued(), 0u);
  auto second = call("deep_link_ready");
  EXPECT_EQ(second->value, json::array());
}

// The first call marks the inbox ready and reset_ready undoes that, so the new link waits in the
// queue instead of being emitted to a page that is still loading.
TEST_F(Commands, LinkAfterReloadIsQueuedForTheNextCall) {
  auto& inbox = app->state<Inbox>();
  (void)call("deep_link_ready");
  inbox.reset_ready();  // the main window started loading a page
  EXPECT_FALSE(inbox.accept(link("later")).emit_now);
  auto again = call("deep_link_ready");
  ASSERT_EQ(again->value.size(), 1u);
  EXPECT_EQ(again->value[0]["route"], "/later");
}

TEST_F(Commands, SyncPausedReadsTheFlag) {
  auto a = call("sync_paused");
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(a->value, false);
  // Changed behind the command's back, so the second call must read the live flag.
  app->state<pellory::shell::SyncState>().paused = true;
  auto b = call("sync_paused");
  EXPECT_EQ(b->value, true);
}

// Names must match exactly, in case and in underscore against hyphen. The empty name gives
// "Command  not found", with two spaces.
TEST_F(Commands, OtherNamesAreNotFound) {
  for (const char* name : {"Deep_Link_Ready", "SYNC_PAUSED", "sync-paused", "", "secrets_list"}) {
    auto a = call(name);
    EXPECT_FALSE(a->ok) << name;
    EXPECT_EQ(a->value, std::string("Command ") + name + " not found");
  }
}

TEST_F(Commands, SecretsCommandsTakeArgumentsAtOnceAndAnswerLaterOnTheMainThread) {
  const auto main = std::this_thread::get_id();
  // A missing argument is refused while the call is dispatched, with the framework's plain text.
  auto missing = call("secrets_get", json::object());
  ASSERT_EQ(missing->count, 1);
  EXPECT_EQ(missing->value,
            "invalid args `key` for command `secrets_get`: command secrets_get missing required key key");

  // The store work goes to the blocking pool; its error reaches the page as one JSON object.
  auto bad = call("secrets_set", {{"key", "-bad"}, {"value", "v"}});
  // Nothing has run the main context since the call, so a reply posted to it cannot have arrived,
  // however quickly the work finished.
  EXPECT_EQ(bad->count, 0);
  pump_until([&] { return bad->count > 0; });
  // Also catches the case where pump_until gave up without a reply.
  ASSERT_EQ(bad->count, 1);
  EXPECT_FALSE(bad->ok);
  EXPECT_EQ(bad->value, (json{{"kind", "invalid-key"}, {"message", pellory::secrets::invalid_key_message}}));
  EXPECT_EQ(bad->thread, main);
}

}  // namespace
