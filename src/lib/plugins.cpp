/*
 * Lists the shell's plugins in registration order and handles a second launch of the program. The
 * single-instance plugin comes first and receives handle_second_launch, which passes the new
 * arguments to the deep-link module and then shows the main window.
 */
#include "lib/plugins.hpp"

#include "deep_link/handler.hpp"
#include "framework/autostart.hpp"
#include "framework/callback_guard.hpp"
#include "framework/core_commands.hpp"
#include "framework/global_shortcut.hpp"
#include "framework/log.hpp"
#include "framework/opener.hpp"
#include "framework/single_instance.hpp"
#include "framework/window_state.hpp"
#include "host/host.hpp"
#include "lib/log.hpp"
#include "shell/windows.hpp"

namespace pellory::lib {
namespace {

// A component whose behaviour the shell drives from its own modules; registered so that its
// place in the order holds.
framework::Plugin named(const char* name) {
  framework::Plugin plugin;
  plugin.name = name;
  return plugin;
}

}  // namespace

std::vector<framework::Plugin> shell_plugins() {
  std::vector<framework::Plugin> plugins;
  plugins.push_back(framework::single_instance_plugin(handle_second_launch));
  plugins.push_back(framework::log_plugin(log_settings()));
  plugins.push_back(host::host_plugin());
  plugins.push_back(named("deep-link"));
  framework::window_state::Options window_state;
  window_state.flags = framework::window_state::size | framework::window_state::position |
                       framework::window_state::maximized | framework::window_state::fullscreen;
  // Leaves the quick-add window out of the saved window state, so the flags above do not apply to
  // it.
  window_state.denylist = {shell::quick_add_label};
  plugins.push_back(framework::window_state::window_state_plugin(window_state));
  plugins.push_back(framework::notification_plugin());
  plugins.push_back(framework::opener_plugin());
  plugins.push_back(framework::global_shortcut::global_shortcut_plugin());
  plugins.push_back(named("updater"));
  plugins.push_back(framework::autostart::autostart_plugin({"--autostart"}));
  return plugins;
}

void handle_second_launch(framework::App& app, const std::vector<std::string>& args, const std::string&) {
  // The arguments are another program's input; the window still comes forward if their links fail.
  framework::guarded("handing a second launch's link over", [&] {
    // Capturing `app` by reference is enough, because the callback is used and destroyed before
    // take_launch_arguments returns.
    deep_link::take_launch_arguments(app, {args, deep_link::Launch::second}, [&app] { shell::show_main(app); });
  });
  logger()->info("second launch ({} args) forwarded to the running instance", args.size());
  // Outside the guarded call, so it also runs when the arguments held no link or handling them
  // failed. After an accepted link the window has already been shown once, and this call repeats
  // it.
  shell::show_main(app);
}

}  // namespace pellory::lib
