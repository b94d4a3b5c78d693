#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "lib/commands.hpp"
#include "secrets/secrets.hpp"
#include "shell/sync_state.hpp"
#include "tray/presence.hpp"

namespace {

using nlohmann::json;
using pellory::deep_link::Inbox;

struct Answer {
  bool ok = false;
  json value;
  int count = 0;
  std::thread::id thread;
};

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
  pellory::lib::SecretsCommands secrets;

  void SetUp() override {
    framework::AppBuilder builder;
    builder.manage_new<Inbox>();
    builder.manage(pellory::secrets::Secrets{});
    builder.manage_new<pellory::shell::SyncState>();
    builder.manage_new<pellory::tray::Presence>();
    builder.invoke_handler([this](framework::Invoke& call) { return pellory::lib::dispatch_command(call, secrets); });
    app = builder.build_detached(framework::Context{});
  }

  // Through the framework's dispatch, as a page call would go.
  std::shared_ptr<Answer> call(const std::string& command, json args = json::object(), std::string window = "main") {
    auto answer = std::make_shared<Answer>();
    framework::Invoke invoke{command, std::move(args), std::move(window),
                             framework::Reply(command, [answer](bool ok, json value) {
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
  EXPECT_EQ(a->value, json::array());
  EXPECT_TRUE(inbox.ready());
}

TEST_F(Commands, DeepLinkReadyReturnsQueuedLinksOldestFirstThenNothing) {
  auto& inbox = app->state<Inbox>();
  for (const char* route : {"one", "two", "three"}) EXPECT_FALSE(inbox.accept(link(route)).emit_now);
  auto first = call("deep_link_ready");
  ASSERT_TRUE(first->ok);
  ASSERT_EQ(first->value.size(), 3u);
  EXPECT_EQ(first->value[0]["id"], 1);
  EXPECT_EQ(first->value[0]["route"], "/one");
  EXPECT_EQ(first->value[1]["id"], 2);
  EXPECT_EQ(first->value[2]["id"], 3);
  EXPECT_EQ(first->value[2]["route"], "/three");
  EXPECT_EQ(inbox.queued(), 0u);
  auto second = call("deep_link_ready");
  EXPECT_EQ(second->value, json::array());
}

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
  app->state<pellory::shell::SyncState>().paused = true;
  auto b = call("sync_paused");
  EXPECT_EQ(b->value, true);
}

TEST_F(Commands, OtherNamesAreNotFound) {
  for (const char* name : {"Deep_Link_Ready", "SYNC_PAUSED", "sync-paused", "", "secrets_list"}) {
    auto a = call(name);
    EXPECT_FALSE(a->ok) << name;
    EXPECT_EQ(a->value, std::string("Command ") + name + " not found");
  }
}

TEST_F(Commands, SecretsCommandsRunOnTheRuntimeAndAnswerOnTheMainThread) {
  std::thread::id ran_on;
  secrets.get = [&ran_on](framework::Invoke call) {
    ran_on = std::this_thread::get_id();
    auto key = call.arg<std::string>("key");
    if (!key) return call.reply.reject(key.error().message);
    call.reply.resolve("value of " + *key);
  };
  const auto main = std::this_thread::get_id();
  auto a = call("secrets_get", {{"key", "session"}});
  pump_until([&] { return a->count > 0; });
  ASSERT_EQ(a->count, 1);
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(a->value, "value of session");
  EXPECT_NE(ran_on, main);
  EXPECT_EQ(a->thread, main);

  auto missing = call("secrets_get", json::object());
  pump_until([&] { return missing->count > 0; });
  EXPECT_EQ(missing->value, "invalid args `key` for command `secrets_get`: command secrets_get missing required key key");
}

TEST_F(Commands, SecretsCommandsWithoutABodyAreNotFound) {
  auto a = call("secrets_set", {{"key", "k"}, {"value", "v"}});
  EXPECT_EQ(a->value, "Command secrets_set not found");
}

}  // namespace
