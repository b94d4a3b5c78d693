#pragma once
// One running instance per user session. A second start sends its command line and working
// directory to the running instance and exits with code 0 before any window of it exists;
// the running instance gets them on its main thread.
//
// Register it first: the hand-off happens while this plugin initialises, so plugins
// registered after it never initialise in a second process.
#include <functional>
#include <string>
#include <vector>

#include "framework/plugin.hpp"

namespace framework {

// `args` holds the second process's arguments, program path first.
using SecondLaunchHandler = std::function<void(App&, const std::vector<std::string>& args, const std::string& cwd)>;

Plugin single_instance_plugin(SecondLaunchHandler on_second_launch);

}  // namespace framework
