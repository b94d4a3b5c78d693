#pragma once
// After a check has staged an update: the announcement, the restart prompt and the install.
#include <functional>
#include <string>

namespace framework {
class App;
}

namespace pellory::updater {

// Whether a notification area shows Pellory's icon right now. The updater is handed it: the icon
// belongs to the tray, which in turn shows the updater's menu item.
using TrayIconShown = std::function<bool()>;

// An interactive check, or one that finds no icon to point at (none given, or not shown), asks
// for the restart at once; otherwise a notification points at the icon's menu.
void announce_update(framework::App& app, const std::string& version, bool interactive,
                     const TrayIconShown& tray_icon_shown);
void prompt_restart(framework::App& app, const std::string& version);
// An accepted prompt: starts the install unless the stage is no longer ReadyToRestart.
void on_restart_answer(framework::App& app);
// Runs on a blocking worker; ends the process when the new program is in place.
void install_and_restart(framework::App& app, const std::string& version);

}  // namespace pellory::updater
