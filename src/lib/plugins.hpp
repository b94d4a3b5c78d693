#pragma once
// The ten plugins of the shell, in registration order, with their settings.
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/plugin.hpp"

namespace pellory::lib {

std::vector<framework::Plugin> shell_plugins();

// The single-instance callback: hands the arguments to the deep links, logs the hand-off and
// brings the main window forward. `args` has the program path first; `cwd` is not used.
void handle_second_launch(framework::App& app, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace pellory::lib
