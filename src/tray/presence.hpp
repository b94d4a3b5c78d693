#pragma once
// Whether a notification area shows Pellory's icon right now.
#include <atomic>

namespace pellory::tray {

struct Presence {
  // True only while a notification-area host on the session bus can show the icon; closing the
  // main window hides it instead of quitting only then.
  std::atomic<bool> tray_shown{false};
};

}  // namespace pellory::tray
