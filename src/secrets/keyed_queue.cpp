/*
 * Chains the jobs of a key: the first submit starts one, later ones wait, and each finished job
 * starts the next. An entry in waiting_, even with an empty deque, marks its key as busy. Running
 * jobs hold `this`, so the queue must outlive them.
 */
#include "secrets/keyed_queue.hpp"

#include <utility>

namespace pellory::secrets {

void KeyedQueue::submit(const std::string& key, Executor executor, Job job) {
  Pending pending{std::move(executor), std::move(job)};
  {
    std::lock_guard lock(mutex_);
    auto [it, first] = waiting_.try_emplace(key);
    if (!first) {
      it->second.push_back(std::move(pending));
      return;
    }
  }
  // Called without the lock: an executor that ran the job inline would otherwise lock the mutex
  // twice.
  start(key, std::move(pending));
}

void KeyedQueue::start(const std::string& key, Pending pending) {
  auto executor = pending.executor;
  executor([this, key, job = std::move(pending.job)]() mutable {
    job();
    Pending next;
    {
      std::lock_guard lock(mutex_);
      auto it = waiting_.find(key);
      // Checking and erasing under one lock means a concurrent submit either queues in time or
      // starts afresh.
      if (it->second.empty()) {
        waiting_.erase(it);
        return;
      }
      next = std::move(it->second.front());
      it->second.pop_front();
    }
    start(key, std::move(next));
  });
}

std::size_t KeyedQueue::busy_keys() const {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

}  // namespace pellory::secrets
