/*
 * Checks how framework::App routes a call through the access list to a plugin command or the
 * application's handler, and what it replies. The Dispatch fixture builds a detached app with a
 * few grants, a demo plugin, a managed Counter and a handler that records what it ran. Its run
 * helper sends one call whose reply fills a shared Answer, which the test then inspects. Misuse of
 * managed state ends the process, so the ManagedState tests are death tests.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "framework/app.hpp"

namespace {

using nlohmann::json;

struct Answer {
  bool ok = false;
  json value;
  // Tells a call that was never answered (0) from one answered more than once.
  int count = 0;
};

struct Counter {
  int value = 0;
};

framework::Invoke make_call(const framework::App& app, std::string command, std::string window, json args,
                            std::shared_ptr<Answer> answer) {
  // The command is copied, not moved, because the Reply built two arguments later needs it too.
  return framework::Invoke{command, std::move(args), std::move(window),
                           framework::Reply(command, [answer](bool ok, json value) {
                             answer->ok = ok;
                             answer->value = std::move(value);
                             answer->count++;
                           }),
                           std::make_shared<framework::App>(app)};
}

struct Dispatch : ::testing::Test {
  std::vector<std::string> handled;
  std::optional<framework::App> app;

  void SetUp() override {
    framework::Context context;
    context.identity = {"Demo", "demo", "1.2.3", "org.example.demo"};
    context.package.version = "1.2.3";
    // Only "main" is granted here, so the same call from "second" is refused; free_thing gets no
    // grant at all, which is a different case.
    context.acl.grant("open_thing", {"main"});
    context.acl.grant("boom", {"main"});
    context.acl.grant("plugin:demo|echo", {"main", "second"});
    context.acl.grant("plugin:app|version", {"main"});
    framework::Plugin demo;
    demo.name = "demo";
    demo.commands["echo"] = [](framework::Invoke& call) { call.reply.resolve(call.args); };
    framework::AppBuilder builder;
    builder.plugin(std::move(demo)).manage(Counter{3}).invoke_handler([this](framework::Invoke& call) {
      if (call.command == "boom") throw std::runtime_error("kaput");
      // Returning false means the command is not ours, and the caller then gets the "not found"
      // text.
      if (call.command != "open_thing" && call.command != "free_thing") return false;
      handled.push_back(call.command + "@" + call.window);
      // The counter starts at 3, so the first handled call in a test answers 4.
      call.app->state<Counter>().value++;
      call.reply.resolve(call.app->state<Counter>().value);
      return true;
    });
    app = builder.build_detached(std::move(context));
  }

  // The answer can be read as soon as this returns, because the handlers used here reply before
  // dispatch ends.
  std::shared_ptr<Answer> run(const std::string& command, const std::string& window, json args = json::object()) {
    auto answer = std::make_shared<Answer>();
    auto call = make_call(*app, command, window, std::move(args), answer);
    app->dispatch(call);
    return answer;
  }
};

TEST_F(Dispatch, AllowedCommandReachesTheHandlerWithTheCallingWindow) {
  auto a = run("open_thing", "main");
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(a->value, 4);
  EXPECT_EQ(handled, std::vector<std::string>{"open_thing@main"});
}

// Open_Thing shows that names are case-sensitive: it is unknown, not refused. boom is granted and
// does reach the handler, but its exception text "kaput" is not passed on to the page.
TEST_F(Dispatch, RefusalsUseTheFrameworkTexts) {
  struct Case {
    const char* command;
    const char* window;
    const char* text;
  } cases[] = {
      {"open_thing", "second", "Command open_thing not allowed by ACL"},
      {"Open_Thing", "main", "Command Open_Thing not found"},
      {"nothing_here", "main", "Command nothing_here not found"},
      {"plugin:demo|missing", "main", "Command plugin:demo|missing not found"},
      {"plugin:nobody|echo", "main", "Command plugin:nobody|echo not found"},
      {"plugin:app|version", "second", "Command plugin:app|version not allowed by ACL"},
      {"boom", "main", "command boom failed"},
  };
  for (const auto& c : cases) {
    auto a = run(c.command, c.window);
    EXPECT_EQ(a->count, 1) << c.command;
    EXPECT_FALSE(a->ok) << c.command;
    EXPECT_EQ(a->value, c.text) << c.command;
  }
  EXPECT_TRUE(handled.empty());  // the check sits before the handler
}

// The access list refuses only commands it has an entry for: free_thing has none and runs from any
// window, while open_thing is listed for "main" and so refused to "second".
TEST_F(Dispatch, UnlistedCommandStillReachesTheHandler) {
  auto a = run("free_thing", "second");
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(handled, std::vector<std::string>{"free_thing@second"});
}

TEST_F(Dispatch, PluginAndFrameworkCommands) {
  auto echo = run("plugin:demo|echo", "second", {{"a", 1}});
  EXPECT_TRUE(echo->ok);
  EXPECT_EQ(echo->value, json({{"a", 1}}));
  auto version = run("plugin:app|version", "main");
  EXPECT_TRUE(version->ok);
  EXPECT_EQ(version->value, "1.2.3");
}

TEST_F(Dispatch, StateIsOnePerTypeAndFoundFromAnyThread) {
  EXPECT_EQ(app->state<Counter>().value, 3);
  Counter* seen = nullptr;
  // Joining first makes the write to seen visible here; equal addresses then prove there is one
  // object, not one per thread.
  std::thread([&] { seen = &app->state<Counter>(); }).join();
  EXPECT_EQ(seen, &app->state<Counter>());
  // try_state gives null for an unmanaged type, where state would end the process.
  EXPECT_EQ(app->try_state<std::string>(), nullptr);
  app->manage(std::string("added later"));
  EXPECT_EQ(app->state<std::string>(), "added later");
}

TEST_F(Dispatch, EmitToUnknownWindowIsAnError) {
  auto sent = app->emit_to("nowhere", "ping", json());
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, "not-found");
}

TEST(ManagedState, SecondValueOfATypeEndsTheProcess) {
  // The block runs in a child process, so the abort does not take the test runner down; the text
  // is matched against its error output.
  EXPECT_DEATH(
      {
        framework::AppBuilder builder;
        builder.manage(Counter{1});
        builder.manage(Counter{2});
      },
      "already managed");
}

TEST(ManagedState, UnmanagedTypeEndsTheProcess) {
  framework::AppBuilder builder;
  auto app = builder.build_detached(framework::Context{});
  EXPECT_DEATH((void)app.state<Counter>(), "state not managed");
}

}  // namespace
