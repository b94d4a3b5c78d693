/*
 * Runs background work on two thread pools, one for tasks and one for blocking calls, and logs
 * what a job throws instead of letting it unwind the pool's thread.
 */
#include "framework/runtime.hpp"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

#include "framework/log.hpp"

namespace framework {

struct Runtime::Pools {
  asio::thread_pool tasks;
  asio::thread_pool blocking;
  Pools(std::size_t t, std::size_t b) : tasks(t), blocking(b) {}
};

// A count of zero becomes one, so each pool has a thread to run its work.
Runtime::Runtime(std::size_t task_threads, std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(task_threads ? task_threads : 1, blocking_threads ? blocking_threads : 1)) {}

Runtime::~Runtime() {
  // Waits for queued jobs to finish; the pool's own destructor would stop it and could drop them.
  pools_->tasks.join();
  pools_->blocking.join();
}

namespace {
auto guarded(std::function<void()> work) {
  return [work = std::move(work)] {
    try {
      work();
    } catch (const std::exception& e) {
      framework_logger()->error("a background task failed: {}", e.what());
    } catch (...) {
      framework_logger()->error("a background task failed");
    }
  };
}
}  // namespace

void Runtime::post(std::function<void()> work) { asio::post(pools_->tasks, guarded(std::move(work))); }

void Runtime::post_blocking(std::function<void()> work) { asio::post(pools_->blocking, guarded(std::move(work))); }

}  // namespace framework
