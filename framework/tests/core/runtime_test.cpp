/*
 * Checks that a runtime keeps two thread pools, one for tasks and one for blocking work, and that
 * each hands its result or exception back through a future.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "framework/runtime.hpp"

namespace {

TEST(Runtime, TasksAndBlockingWorkRunOffTheCallingThread) {
  framework::Runtime runtime(2, 2);
  const auto caller = std::this_thread::get_id();
  auto task = runtime.spawn([] { return std::this_thread::get_id(); });
  auto blocking = runtime.spawn_blocking([] { return std::this_thread::get_id(); });
  auto task_thread = task.get();
  auto blocking_thread = blocking.get();
  EXPECT_NE(task_thread, caller);
  EXPECT_NE(blocking_thread, caller);
  EXPECT_NE(task_thread, blocking_thread);  // separate pools
}

TEST(Runtime, ATaskCanWaitForBlockingWork) {
  // With a single thread per pool, a shared pool would deadlock here: the task would hold the only
  // thread while waiting for work queued behind it. Separate pools give 20 + 1 = 21.
  framework::Runtime runtime(1, 1);
  auto result = runtime.spawn([&runtime] { return runtime.spawn_blocking([] { return 20; }).get() + 1; });
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(result.get(), 21);
}

TEST(Runtime, FailuresReachTheFuture) {
  framework::Runtime runtime(1, 1);
  auto failing = runtime.spawn([]() -> int { throw std::runtime_error("no"); });
  EXPECT_THROW(failing.get(), std::runtime_error);
  auto after = runtime.spawn([] { return 1; });
  EXPECT_EQ(after.get(), 1);  // the pool survives
}

TEST(Runtime, BlockingWorkDoesNotHoldUpTasks) {
  framework::Runtime runtime(1, 2);
  std::atomic<bool> release{false};
  // This job ends only once `release` is set, which happens after the wait on `quick`, so the task
  // has to finish while blocking work is still running.
  auto slow = runtime.spawn_blocking([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  });
  auto quick = runtime.spawn([] { return 5; });
  EXPECT_EQ(quick.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  release = true;
  EXPECT_TRUE(slow.get());
}

}  // namespace
