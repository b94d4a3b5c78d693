// The credential-store client against a real Secret Service: gnome-keyring, unlocked, on a
// private session bus of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <glib.h>

#include "framework/main_thread.hpp"
#include "framework/runtime.hpp"
#include "private_keyring.hpp"
#include "secrets/commands.hpp"
#include "secrets/secret_store.hpp"

namespace s = pellory::secrets;
using test_support::shell_quote;

namespace {

// Replies are delivered on the main thread's GLib loop; this test thread is that thread.
template <typename Done>
bool pump_until(Done done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // FALSE makes the iteration return at once when nothing is pending, so the deadline is still
    // checked; the short sleep keeps the loop from spinning.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

const std::string service = "com.tolvex.pellory";

// Set by the environment before the first test and null again after tear-down. The lookup helpers
// below dereference it unchecked, so they may be called only from within tests.
test_support::PrivateSession* session = nullptr;

class KeyringEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    (void)framework::is_main_thread();  // the first caller becomes the main thread: this one
    // A death-test child re-runs this program for one test; it sets up its own bus.
    session = new test_support::PrivateSession(!std::getenv("SECRETS_TEST_NO_KEYRING"));
  }
  void TearDown() override {
    delete session;
    session = nullptr;
  }
};

// Registered during static initialization, so the bus is up before any test runs. GoogleTest takes
// ownership of the environment object, which must not be deleted here.
const auto* const environment = testing::AddGlobalTestEnvironment(new KeyringEnvironment);

// Reads through secret-tool instead of the client under test, which proves that the value is in
// the store under the attributes `service` and `account`, where other programs can find it.
std::string lookup(const std::string& key, int* status = nullptr) {
  return session->run("secret-tool lookup service " + service + " account " + shell_quote(key), status);
}

// Takes each "[/" in the listing as the start of one item, so an empty listing counts as 0.
// Searching on from at + 1 steps past the match just counted.
int stored_items(const std::string& key) {
  const std::string listing =
      session->run("secret-tool search --all service " + service + " account " + shell_quote(key));
  int count = 0;
  for (std::size_t at = listing.find("[/"); at != std::string::npos; at = listing.find("[/", at + 1)) ++count;
  return count;
}

// Unwraps a result. An error is recorded as a non-fatal failure and a default value is returned,
// so the test runs on but can no longer pass, even if the default happens to equal the expected
// value.
template <typename T>
T ok(const framework::Result<T>& result) {
  if (!result) {
    ADD_FAILURE() << result.error().message;
    return T{};
  }
  return *result;
}

void ok(const framework::Result<void>& result) {
  if (!result) ADD_FAILURE() << result.error().message;
}

// The reverse of ok(): an unexpected success is recorded as a failure, and a placeholder error
// with an empty message is returned so that callers can still compare. It never touches the value,
// so it also takes Result<void>.
template <typename T>
framework::Error failure(const framework::Result<T>& result) {
  if (!result) return result.error();
  ADD_FAILURE() << "expected an error";
  return {framework::ErrorKind::failed, ""};
}

class SecretStore : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("SECRETS_TEST_NO_KEYRING")) return;
    // A fatal failure in SetUp keeps the test body from running, so a missing keyring shows up as
    // this one message and not as a string of store errors.
    ASSERT_TRUE(session && session->ready()) << "gnome-keyring did not start on the private bus";
  }
};

// A missing entry is a success holding nullopt, both before the first write and after the delete.
// The outside lookup in between shows that the value really reached the store.
TEST_F(SecretStore, GetSetDeleteRoundTrip) {
  EXPECT_EQ(ok(s::read_secret_blocking(service, "round-trip")), std::nullopt);
  ok(s::write_secret_blocking(service, "round-trip", "abc"));
  EXPECT_EQ(ok(s::read_secret_blocking(service, "round-trip")), std::optional<std::string>("abc"));
  EXPECT_EQ(lookup("round-trip"), "abc");
  ok(s::delete_secret_blocking(service, "round-trip"));
  EXPECT_EQ(ok(s::read_secret_blocking(service, "round-trip")), std::nullopt);
  EXPECT_EQ(stored_items("round-trip"), 0);
}

// Delete means "make sure it is gone", so an absent entry is no error.
TEST_F(SecretStore, DeletingWhatWasNeverStoredSucceeds) {
  ok(s::delete_secret_blocking(service, "never-stored"));
  EXPECT_EQ(ok(s::read_secret_blocking(service, "never-stored")), std::nullopt);
}

TEST_F(SecretStore, ASecondSetReplacesTheOneItem) {
  ok(s::write_secret_blocking(service, "session", "first"));
  ok(s::write_secret_blocking(service, "session", "second"));
  EXPECT_EQ(stored_items("session"), 1);
  EXPECT_EQ(lookup("session"), "second");
  EXPECT_EQ(ok(s::read_secret_blocking(service, "session")), std::optional<std::string>("second"));
}

TEST_F(SecretStore, KeepsTextExactly) {
  // 640 characters of two UTF-16 units each make 1280, the longest value accepted.
  const std::string astral = [] {
    std::string v;
    for (int i = 0; i < 640; ++i) v += "\xF0\x9F\x98\x80";
    return v;
  }();
  // The empty text must come back as an empty string, which differs from the nullopt of a missing
  // entry. The last text passes its length of 10, as the NUL would otherwise cut it to "nul".
  const std::string texts[] = {"", std::string(1280, 'x'), astral, "line\nbreak \"quoted\" \xE2\x80\xA6",
                               std::string("nul\0inside", 10)};
  for (const auto& text : texts) {
    ok(s::write_secret_blocking(service, "exact", text));
    EXPECT_EQ(ok(s::read_secret_blocking(service, "exact")), std::optional<std::string>(text));
  }
  // All five texts went to one key, each replacing the one before.
  EXPECT_EQ(stored_items("exact"), 1);
}

TEST_F(SecretStore, KeysAreSeparateEntriesUnderTheService) {
  ok(s::write_secret_blocking(service, "one", "1"));
  ok(s::write_secret_blocking(service, "two", "2"));
  // The same key under another service is a different entry: it must neither overwrite "1" nor
  // vanish when that one is deleted.
  ok(s::write_secret_blocking("other.service", "one", "elsewhere"));
  EXPECT_EQ(lookup("one"), "1");
  EXPECT_EQ(lookup("two"), "2");
  EXPECT_EQ(ok(s::read_secret_blocking("other.service", "one")), std::optional<std::string>("elsewhere"));
  ok(s::delete_secret_blocking(service, "one"));
  EXPECT_EQ(ok(s::read_secret_blocking("other.service", "one")), std::optional<std::string>("elsewhere"));
}

TEST_F(SecretStore, RulesAreCheckedBeforeTheStoreIsTouched) {
  const auto bad_key = failure(s::write_secret_blocking(service, ".bad", "v"));
  EXPECT_EQ(bad_key, (framework::Error{framework::ErrorKind::invalid_key, s::invalid_key_message}));
  EXPECT_EQ(failure(s::read_secret_blocking(service, "")).kind, framework::ErrorKind::invalid_key);
  EXPECT_EQ(failure(s::delete_secret_blocking(service, "a b")).kind, framework::ErrorKind::invalid_key);
  // A bad key with a too-long value reports the value.
  EXPECT_EQ(failure(s::write_secret_blocking(service, "-bad", std::string(1281, 'v'))),
            (framework::Error{framework::ErrorKind::invalid_value, s::value_units_message}));
  EXPECT_EQ(failure(s::write_secret_blocking(service, "fine", std::string(16385, 'v'))),
            (framework::Error{framework::ErrorKind::invalid_value, s::value_bytes_message}));
  // The refused write must not have left an item behind.
  EXPECT_EQ(stored_items("fine"), 0);
}

TEST_F(SecretStore, AnEntryWithTwoItemsIsReportedNotGuessed) {
  ok(s::write_secret_blocking(service, "twice", "ours"));
  // Another program stores a second item under the same attributes (with its own schema).
  int status = -1;
  // An extra attribute keeps the store from replacing ours.
  session->run("sh -c " + shell_quote("printf theirs | secret-tool store --label=x service " + service +
                                      " account twice origin other-tool"),
               &status);
  // Make sure the second item really exists; with only one, the read below would succeed and say
  // nothing about ambiguity.
  ASSERT_EQ(status, 0);
  ASSERT_EQ(stored_items("twice"), 2);
  EXPECT_EQ(failure(s::read_secret_blocking(service, "twice")),
            (framework::Error{framework::ErrorKind::failed, "more than one stored value matches this key"}));
  // Unlike a read, a delete does not need to choose: it removes every item matching the service
  // and key, the other program's included.
  ok(s::delete_secret_blocking(service, "twice"));
  EXPECT_EQ(stored_items("twice"), 0);
}

// Each thread writes and reads a key of its own, so the entries cannot collide and only state
// shared inside the client can upset the result.
TEST_F(SecretStore, ConcurrentFirstCallsShareOneSetUp) {
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&good, i] {
      const std::string key = "parallel-" + std::to_string(i);
      // Leaves without counting, so any failed thread shows as a total below 8. The main thread
      // does the checking after the joins.
      if (!s::write_secret_blocking(service, key, key)) return;
      const auto read = s::read_secret_blocking(service, key);
      if (read && *read == std::optional<std::string>(key)) ++good;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 8);
}

// Queued commands on one key: a set followed at once by a delete always ends deleted.
TEST_F(SecretStore, QueuedSetThenDeleteEndsDeleted) {
  // pump_until must run the loop on the thread that replies are delivered to, or it would wait in
  // vain.
  ASSERT_TRUE(framework::is_main_thread());
  framework::Runtime runtime(1, 4);
  s::KeyedQueue queue;
  auto executor = [&runtime](std::function<void()> work) { runtime.post_blocking(std::move(work)); };
  std::mutex mutex;
  std::vector<std::string> answers;
  auto reply = [&](const char* name) {
    return framework::Reply(name, [&, name](bool good, nlohmann::json value) {
      std::lock_guard lock(mutex);
      answers.push_back(std::string(name) + (good ? " ok " : " error ") + value.dump());
    });
  };
  // Lost ordering is a matter of timing and might not show in a single round.
  for (int round = 0; round < 5; ++round) {
    answers.clear();
    const std::string long_value(1200, 'v');
    s::run_queued(
        queue, "sign-in", executor,
        [&] {
          // The outcome of the write travels inside the answer, so a refused write shows up as
          // "failed" in the comparison below and cannot hide behind the delete that follows.
          const auto written = s::write_secret_blocking(service, "sign-in", long_value);
          const bool stored = written.has_value();
          return framework::Result<nlohmann::json>(nlohmann::json(stored ? "stored" : "failed"));
        },
        reply("set"));
    s::run_queued(
        queue, "sign-in", executor,
        [&] {
          (void)s::delete_secret_blocking(service, "sign-in");
          return framework::Result<nlohmann::json>(nlohmann::json(nullptr));
        },
        reply("delete"));
    // Both answers must be in before the round ends, because the queued work refers to this
    // round's long_value.
    ASSERT_TRUE(pump_until([&] {
      std::lock_guard lock(mutex);
      return answers.size() == 2;
    }));
    EXPECT_EQ(answers, (std::vector<std::string>{"set ok \"stored\"", "delete ok null"}));
    EXPECT_EQ(stored_items("sign-in"), 0) << "round " << round;
  }
}

// An exception thrown by the operation must be turned into an ordinary error reply; otherwise the
// caller would never get its answer.
TEST(SecretsTask, AFailingOperationAnswersFailed) {
  ASSERT_TRUE(framework::is_main_thread());
  framework::Runtime runtime(1, 1);
  s::KeyedQueue queue;
  std::promise<std::pair<bool, nlohmann::json>> answer;
  s::run_queued(
      queue, "k", [&runtime](std::function<void()> work) { runtime.post_blocking(std::move(work)); },
      []() -> framework::Result<nlohmann::json> { throw std::runtime_error("boom"); },
      framework::Reply("secrets_get", [&](bool good, nlohmann::json value) {
        answer.set_value({good, value});
      }));
  auto future = answer.get_future();
  // Polls with a zero wait because the reply needs this thread to run the loop; calling get()
  // straight away would block the very thread that delivers the answer.
  ASSERT_TRUE(pump_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  const auto [good, value] = future.get();
  EXPECT_FALSE(good);
  EXPECT_EQ(value.dump(), R"({"kind":"failed","message":"the secrets task failed: boom"})");
}

// Without a Secret Service on the bus, every operation answers "unavailable". Runs in a child
// process of its own, on a bus that has no keyring.
bool all_unavailable() {
  const framework::Error expected{framework::ErrorKind::unavailable, s::no_store_message};
  // The variable is tested first, so no store call is made outside the run without a keyring.
  return std::getenv("SECRETS_TEST_NO_KEYRING") && failure(s::read_secret_blocking(service, "session")) == expected &&
         failure(s::write_secret_blocking(service, "session", "v")) == expected &&
         failure(s::delete_secret_blocking(service, "session")) == expected &&
         // The key rule still comes first.
         failure(s::read_secret_blocking(service, "_x")).kind == framework::ErrorKind::invalid_key;
}

// The child ends with exit(), which skips the test environment's tear-down: stop its bus here.
[[noreturn]] void child_checks_unavailable() {
  // The answer is worked out before the session goes, since the operations need its bus.
  const bool answered = all_unavailable();
  delete session;
  session = nullptr;
  std::exit(answered ? 0 : 1);
}

TEST(NoSecretService, AnswersUnavailable) {
  // This style starts the program afresh for the child, so its environment is set up again and
  // sees the variable below. A plain fork would inherit the bus that has the keyring.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("SECRETS_TEST_NO_KEYRING", "1", 1);  // read by the child's test environment
  EXPECT_EXIT(child_checks_unavailable(), testing::ExitedWithCode(0), "");
  // Left set, it would make later SetUp calls in this process skip the keyring.
  unsetenv("SECRETS_TEST_NO_KEYRING");
}

}  // namespace
