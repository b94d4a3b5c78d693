/*
 * Checks that jobs submitted under one key run in submission order while a job under another key
 * can overtake them. Each test submits through an executor that hands the work to the runtime's
 * blocking pool. Jobs report through a list guarded by a mutex, and the test thread waits until
 * the list is long enough before it compares.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/runtime.hpp"
#include "secrets/keyed_queue.hpp"

namespace s = pellory::secrets;
using namespace std::chrono_literals;

namespace {

class KeyedQueueTest : public testing::Test {
 protected:
  s::KeyedQueue queue;
  s::KeyedQueue::Executor executor = [this](std::function<void()> work) { runtime.post_blocking(std::move(work)); };

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> finished;

  void record(const std::string& what) {
    std::lock_guard lock(mutex);
    finished.push_back(what);
    changed.notify_all();
  }
  // The predicate is evaluated under the lock before any sleep, so records made earlier count too.
  // A false result after 10 s turns a hang into a test failure.
  bool wait_for(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, [&] { return finished.size() >= count; });
  }

  // Declared last so it is destroyed first: its workers finish the queue's bookkeeping after a
  // job's last record, and must be joined while the queue and the records still exist.
  framework::Runtime runtime{1, 4};
};

TEST_F(KeyedQueueTest, SameKeyRunsInSubmissionOrderEvenWhenEarlierWorkIsSlow) {
  // The first job is slow; on a free-for-all pool the later ones would finish first.
  queue.submit("session", executor, [this] {
    std::this_thread::sleep_for(150ms);
    record("set");
  });
  queue.submit("session", executor, [this] { record("delete"); });
  queue.submit("session", executor, [this] { record("get"); });
  ASSERT_TRUE(wait_for(3));
  EXPECT_EQ(finished, (std::vector<std::string>{"set", "delete", "get"}));
  // A key's bookkeeping ends after its last record, so it may still count as busy here; poll for
  // about 1 s (100 x 10 ms).
  for (int i = 0; i < 100 && queue.busy_keys() != 0; ++i) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(queue.busy_keys(), 0u);
}

TEST_F(KeyedQueueTest, OtherKeysAreNotHeldUp) {
  std::atomic<bool> release{false};
  queue.submit("slow", executor, [&] {
    // Gives up after about 5 s (1000 x 5 ms): if keys did block each other, "slow" would be
    // recorded first and fail the check instead of hanging.
    for (int i = 0; i < 1000 && !release; ++i) std::this_thread::sleep_for(5ms);
    record("slow");
  });
  queue.submit("fast", executor, [this] { record("fast"); });
  ASSERT_TRUE(wait_for(1));
  EXPECT_EQ(finished.front(), "fast");
  release = true;
  ASSERT_TRUE(wait_for(2));
}

TEST_F(KeyedQueueTest, ManyJobsPerKeyKeepTheirOrder) {
  std::mutex order_mutex;
  std::map<std::string, std::vector<int>> seen;
  const std::vector<std::string> keys = {"a", "b", "c"};
  for (int i = 0; i < 60; ++i) {
    const std::string key = keys[i % 3];
    queue.submit(key, executor, [&, key, i] {
      {
        std::lock_guard lock(order_mutex);
        seen[key].push_back(i);
      }
      // Recorded after the push, so once 60 records exist `seen` is complete and can be read
      // without order_mutex.
      record(key);
    });
  }
  ASSERT_TRUE(wait_for(60));
  for (const auto& key : keys) {
    const auto& order = seen[key];
    // 60 jobs over 3 keys make 20 each; "a" gets 0, 3, ... 57.
    ASSERT_EQ(order.size(), 20u);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << key;
  }
}

}  // namespace
