#pragma once
// The updater's steps at start-up, the automatic checks, the check from the updates menu item
// and the dialogs that report what a check found. Checks run on the runtime's blocking pool (a
// download may take many minutes); a main-loop timer decides when an automatic one is due.
#include "framework/result.hpp"
#include "shell/bundle_type.hpp"
#include "updater/restart.hpp"

namespace framework {
class App;
}

namespace pellory::updater {

void manage_updates(framework::App& app);
void log_feed_entries(shell::BundleType bundle);
// Sets the managed stage that policy or a package install calls for; logs the package record.
void settle_update_stage(framework::App& app, bool disabled_by_policy, bool package_managed);
void register_updates_menu_listener(framework::App& app);
// Arms the timer of the automatic checks (main thread). An update they stage is announced by a
// notification while `tray_icon_shown` says so.
framework::Result<void> start_update_checks(framework::App& app, TrayIconShown tray_icon_shown);

// One check. Does nothing unless the stage is Idle. An interactive check never asks whether the
// icon is shown.
void check_for_updates(framework::App& app, bool interactive, const TrayIconShown& tray_icon_shown);
// The check of the menu item, on the blocking pool; nobody waits for it.
void spawn_update_check(framework::App& app);

}  // namespace pellory::updater
