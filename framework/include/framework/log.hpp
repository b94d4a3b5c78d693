#pragma once
// Logging: named loggers ("targets") that all write through one shared set of outputs.
//
// Loggers can be taken at any time from any thread. Until configure_logging() runs they write
// to standard output only; afterwards every logger, including ones taken earlier, writes to
// standard output and to a size-rotated file. Records below the configured level are dropped.
// Record layout: "<UTC time stamp>[<target>][<LEVEL>] <message>".
#include <spdlog/spdlog.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "framework/result.hpp"

namespace framework {

struct Plugin;

struct LogSettings {
  std::filesystem::path directory;  // created when missing
  std::string file_name;            // e.g. "app.log"
  std::size_t max_file_bytes = 1'000'000;
  std::size_t rotated_files = 3;  // rotated files kept beside the current one
  spdlog::level::level_enum level = spdlog::level::info;
  bool to_stdout = true;
};

// Switches every logger over to the settings. A file that cannot be opened is an error; the
// standard-output logging then stays as it was.
Result<void> configure_logging(const LogSettings& settings);

// The logger of one target (module path), created on first use. Safe from any thread.
std::shared_ptr<spdlog::logger> logger(std::string_view target);

// The logger the framework itself writes through; the application may name it.
std::shared_ptr<spdlog::logger> framework_logger();
void set_framework_log_target(std::string_view target);

// The log file currently written, or empty before configure_logging().
std::filesystem::path log_file_path();

// Flushes every output; called on exit.
void flush_logs();

// A plugin that applies the settings when the application is built.
Plugin log_plugin(LogSettings settings);

}  // namespace framework
