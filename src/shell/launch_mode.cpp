/*
 * Decides how the program first appears, from its raw command line, whether it was relaunched
 * after an update, and whether the tray icon shows.
 */
#include "shell/launch_mode.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string_view>

namespace pellory::shell {

bool has_autostart_switch(const std::vector<std::string>& arguments) {
  return std::any_of(arguments.begin(), arguments.end(),
                     [](const std::string& a) { return a == std::string_view(autostart_switch); });
}

std::vector<std::string> process_command_line() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // "app\0--autostart\0" gives two arguments: the final NUL ends the second and adds no empty
  // third. An empty argument in the middle is kept, and an unreadable file gives an empty list.
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    arguments.emplace_back(raw, start, end - start);
    start = end + 1;
  }
  return arguments;
}

LaunchMode choose_launch_mode(const std::vector<std::string>& arguments, bool relaunched_after_update,
                              bool tray_shown) {
  // A relaunch after an update shows main even when the switch is present.
  if (relaunched_after_update || !has_autostart_switch(arguments)) return LaunchMode::ShowMain;
  return tray_shown ? LaunchMode::StayInTray : LaunchMode::ShowMainNoTray;
}

}  // namespace pellory::shell
