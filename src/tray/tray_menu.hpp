#pragma once
// Pellory's notification-area icon and its menu.
#include <memory>

#include "framework/result.hpp"
#include "framework/tray.hpp"
#include "names/log_targets.hpp"

namespace framework {
class App;
}

namespace pellory::tray {

inline constexpr char open_id[] = "open";
inline constexpr char quick_add_id[] = "quick-add";
inline constexpr char pause_sync_id[] = "pause-sync";
inline constexpr char quit_id[] = "quit";

// The four entries the tray owns; the updates entry belongs to the updater.
struct TrayItems {
  std::shared_ptr<framework::MenuItem> open;
  std::shared_ptr<framework::MenuItem> quick_add;
  std::shared_ptr<framework::MenuItem> pause_sync;
  std::shared_ptr<framework::MenuItem> quit;
};

framework::Result<TrayItems> make_tray_items();

// The seven entries in their order: open, quick add, separator, pause sync, separator, the
// updates item, quit.
framework::Result<std::shared_ptr<framework::Menu>> make_tray_menu(const TrayItems& items,
                                                                   std::shared_ptr<framework::MenuItem> updates_item);

// Builds the items, the menu (with the updates item it is handed) and the icon, which then lives
// for the rest of the process. Any failure is returned and start-up should end. Main thread.
framework::Result<void> build_tray(framework::App& app, std::shared_ptr<framework::MenuItem> updates_item);

// Sets Presence.tray_shown from whether a host shows the icon now; from then on it follows the
// host as it comes and goes.
void mark_tray_shown(framework::App& app);

void handle_tray_menu(framework::App& app, const framework::MenuItem& pause_sync, const framework::MenuEvent& event);
void handle_tray_click(framework::App& app, const framework::TrayEvent& event);

}  // namespace pellory::tray
