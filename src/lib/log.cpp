/*
 * Supplies the shell's own logger and the settings that shell_plugins passes to the logging
 * plugin.
 */
#include "lib/log.hpp"

#include "framework/paths.hpp"
#include "names/identifier.hpp"
#include "names/log_targets.hpp"

namespace pellory::lib {

std::shared_ptr<spdlog::logger> logger() { return framework::logger(log_targets::app); }

std::filesystem::path log_directory() { return framework::user_state_dir(names::identifier) / "logs"; }

framework::LogSettings log_settings() {
  framework::LogSettings settings;
  settings.directory = log_directory();
  settings.file_name = "pellory.log";
  // With three rotated files beside the current one, the logs take up about 4,000,000 bytes at
  // most.
  settings.max_file_bytes = 1'000'000;
  settings.rotated_files = 3;
  settings.level = spdlog::level::info;
  settings.to_stdout = true;
  return settings;
}

}  // namespace pellory::lib
