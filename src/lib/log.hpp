#pragma once
// The shell's logging: one target per module, all through the logging plugin's outputs.
#include <filesystem>
#include <memory>

#include "framework/log.hpp"

namespace pellory::lib {

std::shared_ptr<spdlog::logger> logger();

// $XDG_STATE_HOME/com.tolvex.pellory/logs (~/.local/state/… when unset).
std::filesystem::path log_directory();

// Info and above, standard output and logs/pellory.log, 1,000,000 bytes a file, 3 rotated kept.
framework::LogSettings log_settings();

}  // namespace pellory::lib
