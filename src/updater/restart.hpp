#pragma once
// After a check has staged an update: the announcement, the restart prompt and the install.
#include <string>

namespace framework {
class App;
}

namespace pellory::updater {

void announce_update(framework::App& app, const std::string& version, bool interactive);
void prompt_restart(framework::App& app, const std::string& version);
// An accepted prompt: starts the install unless the stage is no longer ReadyToRestart.
void on_restart_answer(framework::App& app);
// Runs on a blocking worker; ends the process when the new program is in place.
void install_and_restart(framework::App& app, const std::string& version);

}  // namespace pellory::updater
