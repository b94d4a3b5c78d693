#pragma once
// The shell's command surface: the modules' command lists joined into one table. The permission
// check refuses every name the published permission set does not list, so a command in this
// table that the set lacks is reachable from no window.
#include <string>
#include <vector>

#include "framework/invoke.hpp"

namespace pellory::lib {

// Every command of the running shell, in no particular order.
framework::CommandTable app_commands();

// Names in app_commands() on purpose missing from the published set: a command that only test
// builds carry, so the shell tests can show that such a command is refused. Empty in releases.
std::vector<std::string> unpublished_commands();

}  // namespace pellory::lib
