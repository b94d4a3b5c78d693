#pragma once
// Captures what the deep-link module logs, for the duration of one test.
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <vector>

#include "deep_link/handler.hpp"

class DeepLinkLogCapture {
 public:
  DeepLinkLogCapture() : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096)) {
    spdlog::drop(pellory::deep_link::log_target);
    auto logger = std::make_shared<spdlog::logger>(pellory::deep_link::log_target, sink_);
    logger->set_pattern("[%l] %v");
    logger->set_level(spdlog::level::info);
    spdlog::register_logger(logger);
  }
  ~DeepLinkLogCapture() { spdlog::drop(pellory::deep_link::log_target); }
  DeepLinkLogCapture(const DeepLinkLogCapture&) = delete;
  DeepLinkLogCapture& operator=(const DeepLinkLogCapture&) = delete;

  std::vector<std::string> lines() const {
    auto lines = sink_->last_formatted();
    for (auto& line : lines)
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return lines;
  }

 private:
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};
