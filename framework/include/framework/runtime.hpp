#pragma once
// The asynchronous runtime: one thread pool for tasks and one for blocking work (I/O,
// credential stores, installers), so slow calls never hold up the main loop or the tasks.
// Results that must reach the UI or a page go back through run_on_main() or a Reply.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>
#include <utility>

namespace framework {

class Runtime {
 public:
  Runtime(std::size_t task_threads, std::size_t blocking_threads);
  ~Runtime();  // stops the pools and waits for running work
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Queues a task; the future reports its result (or rethrows what it threw).
  template <typename F>
  auto spawn(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    return submit(true, std::forward<F>(work));
  }

  // Queues blocking work on the blocking pool.
  template <typename F>
  auto spawn_blocking(F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    return submit(false, std::forward<F>(work));
  }

  // Fire and forget.
  void post(std::function<void()> work);
  void post_blocking(std::function<void()> work);

 private:
  template <typename F>
  auto submit(bool tasks, F&& work) -> std::future<std::invoke_result_t<std::decay_t<F>>> {
    using R = std::invoke_result_t<std::decay_t<F>>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
    auto future = task->get_future();
    auto run = [task] { (*task)(); };
    if (tasks)
      post(std::move(run));
    else
      post_blocking(std::move(run));
    return future;
  }

  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace framework
