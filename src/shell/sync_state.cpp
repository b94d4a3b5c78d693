/*
 * Keeps the pause flag and spreads each change: the tray menu's choice is stored, logged and then
 * emitted to the windows. A page can read the current flag with the command and follow later
 * changes through the event, which carry the same value.
 */
#include "shell/sync_state.hpp"

#include <string>

#include "framework/app.hpp"
#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::shell {

namespace {}  // namespace

void record_sync_paused(SyncState& state, bool paused, const AnnounceSyncState& announce) {
  // Stored before the announcement, so a page that asks on hearing the event gets the new value.
  state.paused.exchange(paused);
  auto log = framework::logger(log_targets::shell);
  log->info("sync {}", paused ? "paused" : "resumed");
  auto announced = announce(nlohmann::json{{"paused", paused}});
  if (!announced) log->error("could not announce the sync state: {}", announced.error().message);
}

void record_sync_paused(framework::App& app, bool paused) {
  record_sync_paused(app.state<SyncState>(), paused, [&app](const nlohmann::json& payload) -> framework::Result<void> {
    // Window by window, so one that cannot be told does not keep the others from hearing it.
    std::string failures;
    for (const auto& window : app.windows()) {
      auto sent = app.emit_to(window.label(), sync_paused_event, payload);
      // Two failed windows give "main: reason; quickadd: reason" as one error message.
      if (!sent) failures += (failures.empty() ? "" : "; ") + window.label() + ": " + sent.error().message;
    }
    if (!failures.empty()) return framework::make_error(framework::ErrorKind::emit, failures);
    return framework::ok();
  });
}

framework::CommandTable commands() {
  return {{"sync_paused", framework::CommandThread::main,
           [](framework::Invoke& call) { call.reply.resolve(call.app->state<SyncState>().paused.load()); }}};
}

}  // namespace pellory::shell
