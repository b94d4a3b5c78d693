#pragma once
// How this start of the program was asked for: at login (`--autostart`) or by the user.
#include <string>
#include <vector>

namespace pellory::shell {

inline constexpr char autostart_switch[] = "--autostart";

// True when one of the arguments (program path left out) is exactly the switch, byte for byte.
// Arguments are raw bytes; one that is not valid UTF-8 simply never matches.
bool has_autostart_switch(const std::vector<std::string>& arguments);

// The process's command line as raw bytes, program path first. Read from the kernel so that
// arguments that are not valid text arrive unchanged and cannot fail a conversion.
std::vector<std::string> process_command_line();

enum class LaunchMode {
  ShowMain,        // a normal start
  StayInTray,      // started at login while a notification area shows the icon
  ShowMainNoTray,  // started at login, but no notification area can show the icon
};

LaunchMode choose_launch_mode(const std::vector<std::string>& arguments, bool relaunched_after_update, bool tray_shown);

}  // namespace pellory::shell
