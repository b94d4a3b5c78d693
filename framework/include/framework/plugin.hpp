#pragma once
// A plugin: a named bundle of page scripts, commands and hooks. Plugins are initialised in the
// order they were registered, and every hook sees them in that order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/invoke.hpp"
#include "framework/result.hpp"
#include "framework/window.hpp"

namespace framework {

class App;

struct Plugin {
  std::string name;  // commands are called as "plugin:<name>|<command>"

  // Scripts injected into the top frame of every app page before the page's own scripts,
  // after the framework's bridge script and the scripts of earlier plugins.
  std::vector<std::string> init_scripts;

  std::map<std::string, PluginCommand> commands;

  // While the application is built, before any window exists. An error fails the build.
  std::function<Result<void>(App&)> init;
  // Once the main loop runs and every window exists, before the application's setup handler.
  std::function<Result<void>(App&)> setup;
  std::function<void(App&, const std::string& label, const PageLoad&)> on_page_load;
  std::function<void(App&, const WindowEvent&)> on_window_event;
  // On the main thread, just before the process ends.
  std::function<void(App&)> on_exit;
};

}  // namespace framework
