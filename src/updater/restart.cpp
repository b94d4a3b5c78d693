/*
 * Takes a staged update from its announcement to the restarted program. announce_update either
 * notifies or prompts; an accepted prompt goes to on_restart_answer, which claims the Installing
 * stage and hands install_and_restart to a blocking worker. That writes the relaunch marker,
 * replaces the executable, arranges the new start and exits. A failure goes through
 * install_failed, which makes the update available for another try.
 */
#include "updater/restart.hpp"

#include <fstream>

#include "framework/app.hpp"
#include "framework/log.hpp"
#include "framework/notification.hpp"
#include "framework/updater/dialogs.hpp"
#include "framework/updater/install.hpp"
#include "framework/window_state.hpp"
#include "shell/bundle_type.hpp"
#include "shell/launch_mode.hpp"
#include "updater/relaunch_marker.hpp"
#include "updater/update_state.hpp"
#include "names/log_targets.hpp"

namespace pellory::updater {
namespace {

auto log() { return framework::logger(log_targets::updater); }
namespace fu = framework::updater;

std::string website_host(framework::App& app) {
  const auto& config = app.context().components.value("updater", nlohmann::json::object());
  return config.value("websiteHost", std::string("tolvex.com"));
}

// Puts the stage back to ReadyToRestart and leaves the staged bytes alone, so the menu item can
// prompt again without a new download.
void install_failed(framework::App& app, const std::string& version, const std::string& text) {
  log()->error("could not install Pellory {}: {}", version, text);
  auto& updates = updates_state(app);
  {
    auto status = updates.status.lock();
    if (std::holds_alternative<Installing>(status->stage)) status->stage = ReadyToRestart{version};
  }
  refresh_update_menu(updates);
  fu::show_message(fu::DialogLevel::warning, "Pellory couldn\u2019t install the update",
                   "Download it again from " + website_host(app) + ". (" + text + ")");
}

}  // namespace

void announce_update(framework::App& app, const std::string& version, bool interactive,
                     const TrayIconShown& tray_icon_shown) {
  // The order matters: an empty callback must be ruled out before it is called.
  if (interactive || !tray_icon_shown || !tray_icon_shown()) {
    prompt_restart(app, version);
    return;
  }
  auto shown = framework::show_notification(
      app.context().identity.product_name, "Pellory " + version + " is ready",
      "Right-click the Pellory icon in the notification area and choose Restart to Update.");
  // A lost notification is only logged, because the stage is still ReadyToRestart and the menu
  // item still leads to the prompt.
  if (!shown) log()->warn("could not announce the update: {}", shown.error().message);
}

void prompt_restart(framework::App& app, const std::string& version) {
  const std::string message =
      shell::bundle_type() == shell::BundleType::Msi
          ? "Choose OK to restart Pellory and finish updating. Pellory is installed for everyone who uses this PC, so "
            "Windows asks for an administrator\u2019s approval. Your calendars and settings stay as they are."
          : "Choose OK to restart Pellory and finish updating. Your calendars and settings stay as they are.";
  // The answer is handled as a task once it arrives; no thread waits while the box is open.
  fu::ask("Pellory " + version + " is ready", message, "Restart to Update", "Later", [app](bool accepted) mutable {
    if (accepted) app.runtime().post([app]() mutable { on_restart_answer(app); });
  });
}

void on_restart_answer(framework::App& app) {
  auto& updates = updates_state(app);
  std::string accepted;
  {
    auto status = updates.status.lock();
    // More than one prompt can be open for the same update. The test and the move to Installing
    // share one lock, so the first acceptance starts the install and a second returns here.
    auto* ready = std::get_if<ReadyToRestart>(&status->stage);
    if (!ready) return;
    accepted = ready->version;
    status->stage = Installing{accepted};
  }
  refresh_update_menu(updates);
  app.runtime().post_blocking([app, accepted]() mutable { install_and_restart(app, accepted); });
}

void install_and_restart(framework::App& app, const std::string& version) {
  auto program = fu::running_executable();
  if (!program) return install_failed(app, version, "this copy of Pellory is not an installed app");

  // Written before the program is replaced, so that it is there when the new one starts. Failing
  // to write it does not stop the install; the next start just won't be recognized as an update
  // relaunch. Truncating discards an older marker.
  if (auto marker = relaunch_marker_path(app)) {
    std::ofstream out(*marker, std::ios::binary | std::ios::trunc);
    if (out) out << version;
    if (!out || !out.flush()) log()->warn("could not write the relaunch marker: {}", "the file could not be written");
  }
  if (auto saved = framework::window_state::save_window_state(); !saved)
    log()->warn("could not save the window state before updating: {}", saved.error().message);

  std::optional<std::string> failure;
  {
    // The lock is held through the replacement because the bytes are used in place, not copied; a
    // package may be hundreds of megabytes. It is released before install_failed runs.
    auto staged = updates_state(app).staged.lock();
    if (!staged->has_value()) {
      failure = "the downloaded update is missing";
    } else if (auto replaced = fu::replace_file(*program, (*staged)->bytes); !replaced) {
      failure = replaced.error().message;
    } else {
      // The new process gets this one's arguments, with the first replaced by the path of the
      // program just installed.
      std::vector<std::string> argv = shell::process_command_line();
      if (argv.empty())
        argv.push_back(program->string());
      else
        argv[0] = program->string();
      if (auto started = fu::start_after_exit(*program, argv); !started) failure = started.error().message;
    }
  }
  // Also reached when the file was replaced but the new start could not be arranged; this process
  // then keeps running instead of exiting with no successor.
  if (failure) return install_failed(app, version, *failure);
  log()->info("installed Pellory {}; restarting", version);
  app.exit(0);
}

}  // namespace pellory::updater
