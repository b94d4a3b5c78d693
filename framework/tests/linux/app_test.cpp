/*
 * Sends commands to an application built without its user interface and checks who may call what,
 * which code runs and what the caller is told. A call passes the access list first and then goes
 * to the command table, a plugin, the framework's own commands or the invoke handler. Refusals and
 * exceptions come back as rejected replies. Mistakes in setting up the program, such as a
 * duplicate command or state type, end the process instead, and the tests run those in a child
 * process.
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
  int count = 0;
};

// State is looked up by type, so the tests use a type of their own.
struct Counter {
  int value = 0;
};

framework::Invoke make_call(const framework::App& app, std::string command, std::string window, json args,
                            std::shared_ptr<Answer> answer) {
  // The call carries an App of its own, which lets a handler reach managed state through call.app.
  return framework::Invoke{command, std::move(args), std::move(window),
                           framework::Reply(command,
                                            [answer](bool ok, json value) {
                                              answer->ok = ok;
                                              answer->value = std::move(value);
                                              answer->count++;
                                            }),
                           std::make_shared<framework::App>(app)};
}

// Sets up one application for each test. `handled` records the calls that the invoke handler
// accepted, with their window, so a test can prove that a refused call never got there.
struct Dispatch : ::testing::Test {
  std::vector<std::string> handled;
  std::optional<framework::App> app;

  void SetUp() override {
    framework::Context context;
    context.identity = {"Demo", "demo", "1.2.3", "org.example.demo"};
    context.package.version = "1.2.3";
    // Only "main" may open_thing, both windows may use echo, and free_thing is not mentioned at
    // all.
    context.acl.grant("open_thing", {"main"});
    context.acl.grant("boom", {"main"});
    context.acl.grant("plugin:demo|echo", {"main", "second"});
    context.acl.grant("plugin:app|version", {"main"});
    framework::Plugin demo;
    demo.name = "demo";
    demo.commands["echo"] = [](framework::Invoke& call) { call.reply.resolve(call.args); };
    framework::AppBuilder builder;
    // Returning false tells the dispatcher that the name is unknown here, and the caller then gets
    // "not found". The handler captures the fixture, which also owns the application.
    builder.plugin(std::move(demo)).manage(Counter{3}).invoke_handler([this](framework::Invoke& call) {
      // Thrown before any reply is given; the caller sees "command boom failed" and not the
      // exception's text.
      if (call.command == "boom") throw std::runtime_error("kaput");
      if (call.command != "open_thing" && call.command != "free_thing") return false;
      handled.push_back(call.command + "@" + call.window);
      call.app->state<Counter>().value++;
      call.reply.resolve(call.app->state<Counter>().value);
      return true;
    });
    app = builder.build_detached(std::move(context));
  }

  std::shared_ptr<Answer> run(const std::string& command, const std::string& window, json args = json::object()) {
    auto answer = std::make_shared<Answer>();
    auto call = make_call(*app, command, window, std::move(args), answer);
    app->dispatch(call);
    // The call is destroyed on return, so a Reply that nobody kept or answered is rejected before
    // the test reads the answer.
    return answer;
  }
};

// An application that lists its commands as a table and refuses names its table does not know.
TEST(CommandTable, TableCommandsRunAndUnknownNamesNeverReachTheCode) {
  framework::Context context;
  // With this set, a name without any grant is refused even if the table has code for it.
  context.acl.refuse_unknown = true;
  context.acl.grant("listed", {"main"});
  context.acl.grant("silent", {"main"});
  context.acl.grant("later", {"main"});
  std::vector<std::string> ran;
  // Keeping a copy of the reply prevents the rejection that dropping the last one would cause,
  // which is why "later" still has a count of 0.
  std::optional<framework::Reply> parked;
  framework::AppBuilder builder;
  builder.commands({
      {"listed", framework::CommandThread::main,
       [&](framework::Invoke& call) {
         ran.push_back("listed");
         call.reply.resolve(1);
       }},
      {"silent", framework::CommandThread::main, [&](framework::Invoke&) { ran.push_back("silent"); }},
      {"later", framework::CommandThread::blocking_pool,
       [&](framework::Invoke& call) {
         ran.push_back("later");
         parked = call.reply;
       }},
      {"unlisted", framework::CommandThread::main,
       [&](framework::Invoke& call) {
         ran.push_back("unlisted");
         call.reply.resolve(2);
       }},
  });
  framework::App app = builder.build_detached(std::move(context));
  auto run = [&](const std::string& command, const std::string& window) {
    auto answer = std::make_shared<Answer>();
    auto call = make_call(app, command, window, json::object(), answer);
    app.dispatch(call);
    return answer;
  };
  // "unlisted" has no grant for any window and is reported as not found, while "listed" is known
  // but not granted to "second" and is reported as not allowed.
  struct Case {
    const char* command;
    const char* window;
    int count;
    bool ok;
    json value;
  } cases[] = {
      {"listed", "main", 1, true, 1},
      {"listed", "second", 1, false, "Command listed not allowed by ACL"},
      {"unlisted", "main", 1, false, "Command unlisted not found"},
      {"unlisted", "second", 1, false, "Command unlisted not found"},
      {"silent", "main", 1, false, "command silent returned no answer"},
      {"later", "main", 0, false, nullptr},  // answers when its work is done
  };
  for (const auto& c : cases) {
    auto a = run(c.command, c.window);
    EXPECT_EQ(a->count, c.count) << c.command << "@" << c.window;
    // Without an answer, ok and value hold only their defaults.
    if (c.count == 0) continue;
    EXPECT_EQ(a->ok, c.ok) << c.command << "@" << c.window;
    EXPECT_EQ(a->value, c.value) << c.command << "@" << c.window;
  }
  // "listed" was called from two windows but appears once, so the refused call did not run its
  // code.
  EXPECT_EQ(ran, (std::vector<std::string>{"listed", "silent", "later"}));
  ASSERT_TRUE(parked);
}

TEST(CommandTable, ANameListedTwiceEndsTheProcess) {
  // The statement runs in a child process, and the text is matched against what that process
  // writes to its error output.
  EXPECT_DEATH(
      {
        framework::AppBuilder builder;
        builder.commands({{"twice", framework::CommandThread::main, [](framework::Invoke&) {}},
                          {"twice", framework::CommandThread::main, [](framework::Invoke&) {}}});
      },
      "command 'twice' is in the command table twice");
}

TEST_F(Dispatch, AllowedCommandReachesTheHandlerWithTheCallingWindow) {
  // The counter starts at 3 and the handler adds one before answering, which gives 4.
  auto a = run("open_thing", "main");
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(a->value, 4);
  EXPECT_EQ(handled, std::vector<std::string>{"open_thing@main"});
}

TEST_F(Dispatch, RefusalsUseTheFrameworkTexts) {
  // Names are case-sensitive. An unknown plugin and an unknown command of a known plugin get the
  // same text, while a known command called from the wrong window is reported as not allowed.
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

TEST_F(Dispatch, UnlistedCommandStillReachesTheHandler) {
  // free_thing has no grant, but this context leaves refuse_unknown at its default, so the handler
  // gets to decide.
  auto a = run("free_thing", "second");
  EXPECT_TRUE(a->ok);
  EXPECT_EQ(handled, std::vector<std::string>{"free_thing@second"});
}

TEST_F(Dispatch, PluginAndFrameworkCommands) {
  auto echo = run("plugin:demo|echo", "second", {{"a", 1}});
  EXPECT_TRUE(echo->ok);
  EXPECT_EQ(echo->value, json({{"a", 1}}));
  // No plugin called "app" is added in SetUp; the framework answers this one itself.
  auto version = run("plugin:app|version", "main");
  EXPECT_TRUE(version->ok);
  EXPECT_EQ(version->value, "1.2.3");
}

TEST_F(Dispatch, StateIsOnePerTypeAndFoundFromAnyThread) {
  EXPECT_EQ(app->state<Counter>().value, 3);
  Counter* seen = nullptr;
  // Joined at once, so `seen` is set before it is read. Comparing addresses proves that it is the
  // same object and not an equal copy.
  std::thread([&] { seen = &app->state<Counter>(); }).join();
  EXPECT_EQ(seen, &app->state<Counter>());
  // try_state gives null for a type that is not managed, where state would end the process.
  EXPECT_EQ(app->try_state<std::string>(), nullptr);
  app->manage(std::string("added later"));
  EXPECT_EQ(app->state<std::string>(), "added later");
}

TEST_F(Dispatch, EmitToUnknownWindowIsAnError) {
  auto sent = app->emit_to("nowhere", "ping", json());
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, framework::ErrorKind::not_found);
}

TEST(ManagedState, SecondValueOfATypeEndsTheProcess) {
  EXPECT_DEATH(
      {
        framework::AppBuilder builder;
        builder.manage(Counter{1});
        builder.manage(Counter{2});
      },
      "already managed");
}

TEST(ManagedState, UnmanagedTypeEndsTheProcess) {
  // Built outside the death check, so only the state lookup is expected to end the process.
  framework::AppBuilder builder;
  auto app = builder.build_detached(framework::Context{});
  EXPECT_DEATH((void)app.state<Counter>(), "state not managed");
}

}  // namespace
