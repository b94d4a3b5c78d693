#pragma once
// Runs jobs one after another per key, in the order they were submitted; jobs of different keys
// run side by side. So a sign-out's delete can never be overtaken by an earlier set of the key.
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace pellory::secrets {

class KeyedQueue {
 public:
  using Job = std::function<void()>;
  // Hands a job to a pool of threads (the runtime's blocking workers).
  using Executor = std::function<void(std::function<void()>)>;

  // The job runs on `executor` once every job submitted earlier under `key` has finished.
  // A job must not throw.
  void submit(const std::string& key, Executor executor, Job job);

  // Keys with a job running or waiting.
  std::size_t busy_keys() const;

 private:
  struct Pending {
    Executor executor;
    Job job;
  };
  void start(const std::string& key, Pending pending);

  mutable std::mutex mutex_;
  std::map<std::string, std::deque<Pending>> waiting_;  // a key is present while one of its jobs runs
};

}  // namespace pellory::secrets
