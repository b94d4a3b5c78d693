/*
 * Hooks a ring-buffer sink into the shared deep-link logger for the object's lifetime, so a test
 * can read back what was logged in between.
 */
#pragma once
// Captures what the deep-link module logs, for the duration of one test.
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "deep_link/handler.hpp"

class DeepLinkLogCapture {
 public:
  explicit DeepLinkLogCapture(std::size_t capacity = 4096)
      : logger_(pellory::deep_link::logger()), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(capacity)) {
    // A warning comes out as "[warning] text", with no time or logger name that would vary between
    // runs.
    sink_->set_pattern("[%l] %v");
    // The sink list has no lock of its own, so no other thread may be logging while it changes
    // here or in the destructor.
    logger_->sinks().push_back(sink_);
  }
  ~DeepLinkLogCapture() {
    auto& sinks = logger_->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  DeepLinkLogCapture(const DeepLinkLogCapture&) = delete;
  DeepLinkLogCapture& operator=(const DeepLinkLogCapture&) = delete;

  std::vector<std::string> lines() const {
    auto lines = sink_->last_formatted();
    // The formatter ends each entry with a line break, removed here so tests can compare whole
    // strings.
    for (auto& line : lines)
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return lines;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};
