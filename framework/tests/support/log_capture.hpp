/*
 * Adds a ring-buffer sink to an existing logger on construction and removes it on destruction; in
 * between, lines() returns copies of what is held. Once `capacity` messages are stored, the oldest
 * give way.
 */
#pragma once
// Records what one log target writes, for the duration of a test.
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/log.hpp"

class LogCapture {
 public:
  explicit LogCapture(const std::string& target, std::size_t capacity = 4096)
      : logger_(framework::logger(target)), sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(capacity)) {
    // A line then reads like `[info] text`, without a time that would differ between runs.
    sink_->set_pattern("[%l] %v");
    logger_->sinks().push_back(sink_);
  }
  ~LogCapture() {
    auto& sinks = logger_->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const {
    auto lines = sink_->last_formatted();
    // The formatter ends each message with a line break, which would spoil comparisons.
    for (auto& line : lines)
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return lines;
  }

 private:
  std::shared_ptr<spdlog::logger> logger_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};
