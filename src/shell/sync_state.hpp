#pragma once
// Whether the user paused sync from the notification-area menu. Kept in memory only: every
// process starts unpaused.
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>

#include "framework/invoke.hpp"
#include "framework/result.hpp"

namespace framework {
class App;
}

namespace pellory::shell {

inline constexpr char sync_paused_event[] = "sync-paused";

struct SyncState {
  std::atomic<bool> paused{false};
};

// Tells the pages about the new value; an error means at least one window was not told.
using AnnounceSyncState = std::function<framework::Result<void>(const nlohmann::json& payload)>;

// Stores the new value, logs it and announces it. A failed announcement is logged; the stored
// value stays.
void record_sync_paused(SyncState& state, bool paused, const AnnounceSyncState& announce);

// The same, announcing "sync-paused" to every window of the application.
void record_sync_paused(framework::App& app, bool paused);

// The page commands of this module: `sync_paused`, the current flag, answered on the main thread.
framework::CommandTable commands();

}  // namespace pellory::shell
