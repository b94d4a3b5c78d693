#pragma once
// Start at login: an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<app>.desktop, that starts
// the program with the arguments given at registration.
#include <filesystem>
#include <string>
#include <vector>

#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace framework::autostart {

struct Options {
  std::string app_name;                // file name without ".desktop"; letters, digits, "-", "_", "."
  std::string display_name;            // the entry's Name
  std::filesystem::path executable;    // absolute path of the program to start
  std::vector<std::string> arguments;  // e.g. {"--autostart"}
};

std::filesystem::path entry_path(const std::string& app_name);

// The entry's text; an error when an argument cannot be written on an Exec line.
Result<std::string> entry_text(const Options& options);

Result<void> enable(const Options& options);
// Removing an entry that is not there succeeds.
Result<void> disable(const std::string& app_name);
bool is_enabled(const std::string& app_name);

// The program as a login entry should start it: the AppImage file when running from one,
// otherwise this executable.
std::filesystem::path launcher_path();

// The plugin "autostart" with the commands enable, disable and is_enabled; the entry is named
// after the binary and starts it with `arguments`.
Plugin autostart_plugin(std::vector<std::string> arguments);

}  // namespace framework::autostart
