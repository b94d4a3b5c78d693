/*
 * Builds calls by hand, without an application behind them, and checks how arguments are read and
 * how a reply travels back. Each reply callback writes into storage that outlives the call, so a
 * test can inspect the outcome after the Reply copies are gone. An answer given on the main thread
 * is expected at once, while one given on a worker thread arrives only when the default main
 * context is run.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "framework/invoke.hpp"
#include "framework/main_thread.hpp"

namespace {

using nlohmann::json;

struct Answer {
  bool ok = false;
  json value;
  int count = 0;
  std::thread::id thread;
};

// The callback shares ownership of the Answer, so a reply delivered after the call is destroyed
// still has somewhere to write. The command name goes to both the Invoke and the Reply, since
// argument errors and the message for a dropped reply both quote it.
framework::Invoke call(const std::string& command, json args, std::shared_ptr<Answer> answer) {
  return framework::Invoke{command,
                           std::move(args),
                           "main",
                           framework::Reply(command,
                                            [answer](bool ok, json value) {
                                              answer->ok = ok;
                                              answer->value = std::move(value);
                                              // A counter instead of a flag lets a test tell one
                                              // delivery from two.
                                              answer->count++;
                                              answer->thread = std::this_thread::get_id();
                                            }),
                           nullptr,
                           ""};
}

// Runs the default main context until `done` or a 5 s limit.
template <typename F>
void pump_until(F done) {
  // The steady clock does not jump with the wall clock. Each iteration below is non-blocking, so
  // the limit is still checked when no event ever arrives.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done() && std::chrono::steady_clock::now() < until) g_main_context_iteration(nullptr, FALSE);
}

TEST(InvokeArgs, MissingAndMistypedArgumentsHaveExactTexts) {
  auto answer = std::make_shared<Answer>();
  // `nothing` is present but null and gets the same text as the absent `value`, while 5 read as a
  // string is a type error that quotes the value found.
  auto c = call("secrets_set", {{"key", "session"}, {"count", 5}, {"flag", "yes"}, {"nothing", nullptr}}, answer);
  struct Case {
    framework::Result<std::string> result;
    const char* text;
  } cases[] = {
      {c.arg<std::string>("value"),
       "invalid args `value` for command `secrets_set`: command secrets_set missing required key value"},
      {c.arg<std::string>("nothing"),
       "invalid args `nothing` for command `secrets_set`: command secrets_set missing required key nothing"},
      {c.arg<std::string>("count"),
       "invalid args `count` for command `secrets_set`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& k : cases) {
    ASSERT_FALSE(k.result);
    EXPECT_EQ(k.result.error().kind, framework::ErrorKind::invalid_args);
    EXPECT_EQ(k.result.error().message, k.text);
  }
  auto flag = c.arg<bool>("flag");
  ASSERT_FALSE(flag);
  EXPECT_EQ(flag.error().message,
            "invalid args `flag` for command `secrets_set`: invalid type: string \"yes\", expected a boolean");
  auto key = c.arg<std::string>("key");
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, "session");
  auto count = c.arg<std::int64_t>("count");
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 5);
  // The same integer 5 also reads as a double; a number needs no fraction to be accepted there.
  auto number = c.arg<double>("count");
  ASSERT_TRUE(number);
  EXPECT_DOUBLE_EQ(*number, 5.0);
}

TEST(InvokeArgs, OptionalArguments) {
  auto answer = std::make_shared<Answer>();
  // Absent and null both succeed with an empty optional. A present value of the wrong type stays
  // an error: 1.5 is not cut down to 1 for an integer.
  auto c = call("x", {{"present", "v"}, {"null", nullptr}, {"wrong", 1.5}}, answer);
  auto present = c.optional_arg<std::string>("present");
  ASSERT_TRUE(present);
  EXPECT_EQ(present->value_or(""), "v");
  auto absent = c.optional_arg<std::string>("absent");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
  auto null = c.optional_arg<std::string>("null");
  ASSERT_TRUE(null);
  EXPECT_FALSE(null->has_value());
  auto wrong = c.optional_arg<std::int64_t>("wrong");
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message,
            "invalid args `wrong` for command `x`: invalid type: floating point `1.5`, expected i64");
}

TEST(InvokeArgs, NonObjectArgumentsReadAsMissing) {
  auto answer = std::make_shared<Answer>();
  // An array has no keys, so the lookup ends in the ordinary missing-key error.
  auto c = call("x", json::array({1, 2}), answer);
  auto key = c.arg<std::string>("key");
  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message, "invalid args `key` for command `x`: command x missing required key key");
}

TEST(Reply, AnswersOnceOnly) {
  auto answer = std::make_shared<Answer>();
  {
    // Copies share one answered state: after resolve(42), both the reject through the copy and
    // resolve(7) do nothing. The block ends before the checks so that destroying the answered
    // replies is covered too.
    auto c = call("x", json::object(), answer);
    auto copy = c.reply;
    c.reply.resolve(42);
    copy.reject("late");
    c.reply.resolve(7);
    EXPECT_TRUE(copy.answered());
  }
  EXPECT_EQ(answer->count, 1);
  EXPECT_TRUE(answer->ok);
  EXPECT_EQ(answer->value, 42);
}

TEST(Reply, AnswerFromAWorkerArrivesOnTheMainThread) {
  auto answer = std::make_shared<Answer>();
  const auto main = std::this_thread::get_id();
  ASSERT_TRUE(framework::is_main_thread());
  {
    auto c = call("x", json::object(), answer);
    // The worker answers through its own copy, and both copies are gone before the main loop runs,
    // so the queued answer must not depend on them.
    std::thread worker([reply = c.reply] { reply.reject(json{{"kind", "failed"}, {"message", "m"}}); });
    worker.join();
  }
  EXPECT_EQ(answer->count, 0);  // queued to the main loop, not delivered on the worker
  pump_until([&] { return answer->count > 0; });
  EXPECT_EQ(answer->count, 1);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value["kind"], "failed");
  EXPECT_EQ(answer->thread, main);
}

TEST(Reply, KeepsTheKeyOrderTheAnswerWasBuiltWith) {
  std::optional<std::string> delivered;
  {
    // Plain nlohmann::json sorts its keys and would deliver action, id, url. The order id, url,
    // action survives only if nothing on the way converts the value to that type.
    framework::Reply reply("ordered", [&](bool, nlohmann::ordered_json value) { delivered = value.dump(); });
    nlohmann::ordered_json answer;
    answer["id"] = 1;
    answer["url"] = "u";
    answer["action"] = {{"kind", "k"}, {"code", "c"}};
    reply.resolve(std::move(answer));
  }
  ASSERT_TRUE(delivered.has_value());
  EXPECT_EQ(*delivered, R"({"id":1,"url":"u","action":{"kind":"k","code":"c"}})");
}

TEST(Reply, DroppedUnansweredIsRejected) {
  // Nothing answers this call; destroying its last Reply at the end of the block produces the
  // rejection, with no main loop run needed.
  auto answer = std::make_shared<Answer>();
  { auto c = call("forgetful", json::object(), answer); }
  EXPECT_EQ(answer->count, 1);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value, "command forgetful returned no answer");
}

}  // namespace
