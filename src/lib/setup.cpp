/*
 * Binds the setup sequence to the running application. setup_shell has the seams filled with
 * lambdas over the live App, turns them into steps and runs these against one fresh SetupRun.
 * Where a seam needs more than a single call into another module, a helper in the unnamed
 * namespace joins the parts. Seams that need the App hold a pointer to it and use it only when
 * their step runs, so the App must outlive them.
 */
#include "lib/setup.hpp"

#include "deep_link/handler.hpp"
#include "framework/autostart.hpp"
#include "framework/deep_link.hpp"
#include "framework/log.hpp"
#include "framework/scheme_registration.hpp"
#include "shell/bundle_type.hpp"
#include "shell/launch_mode.hpp"
#include "shell/windows.hpp"
#include "tray/presence.hpp"
#include "tray/tray_menu.hpp"
#include "updater/checks.hpp"
#include "updater/policy.hpp"
#include "updater/relaunch_marker.hpp"
#include "updater/update_state.hpp"

namespace pellory::lib {

namespace {

// When the program path is empty this fails before anything starts and drops `finished` uncalled,
// so a caller has to handle the returned error as well as the later outcome.
framework::Result<void> register_url_scheme(framework::App& app,
                                            std::function<void(framework::Result<void>)> finished) {
  const auto& identity = app.context().identity;
  auto program = framework::autostart::launcher_path();
  if (program.empty())
    return framework::make_error(framework::ErrorKind::not_found, "the path of the running program is unknown");
  return framework::scheme_registration::register_schemes(
      {identity.binary_name, identity.product_name, program, framework::deep_link::configured_schemes(app.context())},
      std::move(finished));
}

// Reads the flag afresh on each call, so an answer from before the tray steps can differ from a
// later one.
bool tray_icon_shown(const framework::App& app) { return app.state<tray::Presence>().tray_shown.load(); }

// The tray shows the updater's item; each knows only its own part of the menu.
framework::Result<void> build_tray(framework::App& app) {
  // The item comes first because the tray is built with it; if it fails, no tray is attempted and
  // the error goes back to the caller.
  auto updates_item = updater::build_update_menu_item(app);
  if (!updates_item) return updates_item.error();
  return tray::build_tray(app, std::move(*updates_item));
}

// When to show the main window is left to the link code, through the callback. The callback refers
// to `app`, which has to be alive whenever it is called.
void replay_launch_links(framework::App& app, bool relaunched) {
  deep_link::take_launch_arguments(app, {shell::process_command_line(), deep_link::Launch::first, relaunched},
                                   [&app] { shell::show_main(app); });
}

void decide_launch_mode(framework::App& app, bool relaunched) {
  auto line = shell::process_command_line();
  // Drops the program path: {"prog", "--x"} gives {"--x"}. A line with one entry or none gives an
  // empty list; the size check keeps begin() + 1 from stepping past the end of an empty line.
  std::vector<std::string> arguments(line.size() > 1 ? line.begin() + 1 : line.end(), line.end());
  switch (shell::choose_launch_mode(arguments, relaunched, tray_icon_shown(app))) {
    case shell::LaunchMode::StayInTray:
      shell::logger()->info("started at login; staying in the tray until opened");
      return;
    case shell::LaunchMode::ShowMainNoTray:
      // Staying hidden with no icon to come back from would leave the user nothing to click.
      shell::logger()->info("started at login, but no notification area can show the tray icon; opening the window");
      shell::show_main(app);
      return;
    case shell::LaunchMode::ShowMain:
      shell::show_main(app);
      return;
  }
}

}  // namespace

SetupSeams shell_setup_seams(framework::App& app) {
  framework::App* a = &app;
  SetupSeams s;
  s.manage_updates = [a] { updater::manage_updates(*a); };
  s.bundle_type = [] { return shell::bundle_type(); };
  s.log_feed_entries = [](shell::BundleType bundle) { updater::log_feed_entries(bundle); };
  s.updates_disabled_by_policy = [] { return updater::read_update_policy(updater::policy_file_path()); };
  s.settle_update_stage = [a](bool policy, bool packaged) { updater::settle_update_stage(*a, policy, packaged); };
  s.add_updates_item_to_app_menu = [] { return framework::Result<void>{}; };  // no app-wide menu on this platform
  s.register_updates_menu_listener = [a] { updater::register_updates_menu_listener(*a); };
  s.start_update_checks = [a] { return updater::start_update_checks(*a, [app = *a] { return tray_icon_shown(app); }); };
  s.read_relaunch_marker = [a] { return updater::read_relaunch_marker(*a); };

  s.build_tray = [a] { return build_tray(*a); };
  s.mark_tray_shown = [a] { tray::mark_tray_shown(*a); };
  s.register_quick_add_shortcut = [a] { return shell::register_quick_add_shortcut(*a); };
  s.replay_launch_links = [a](bool relaunched) { replay_launch_links(*a, relaunched); };
  // Read while the seams are being filled, not when a step runs, so the context must already hold
  // its configuration.
  s.url_scheme = deep_link::program_scheme(app.context());
  s.register_url_scheme = [a](std::function<void(framework::Result<void>)> finished) {
    return register_url_scheme(*a, std::move(finished));
  };
  s.decide_launch_mode = [a](bool relaunched) { decide_launch_mode(*a, relaunched); };
  return s;
}

// `run` lives only for this call. A step may use it while it runs, but must not keep the reference
// for work that finishes later.
framework::Result<void> setup_shell(framework::App& app) {
  SetupRun run;
  return run_setup_steps(setup_steps(shell_setup_seams(app)), run);
}

}  // namespace pellory::lib
