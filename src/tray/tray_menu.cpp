/*
 * Builds the notification-area icon with its menu and routes menu choices and clicks to the
 * shell's window and sync code. build_tray makes the icon once; mark_tray_shown then publishes
 * whether it is visible and lets later host changes update Presence. The close handling in the
 * shell depends on that flag to choose between hiding main and quitting.
 */
#include "tray/tray_menu.hpp"

#include "framework/app.hpp"
#include "framework/log.hpp"
#include "shell/sync_state.hpp"
#include "shell/windows.hpp"
#include "tray/presence.hpp"
#include "names/log_targets.hpp"

namespace pellory::tray {

using framework::App;
using framework::MenuItem;
using framework::Result;

namespace {

// The icon is made once and kept until the process ends; nothing tears it down early.
framework::TrayIcon* the_icon = nullptr;
// False until mark_tray_shown runs; until then, host changes reported to the icon's callback leave
// Presence alone.
bool following_host = false;

void set_presence(App& app, bool shown) {
  auto& presence = app.state<Presence>();
  // exchange returns the old value, so a repeated report, such as true when it is already true, is
  // not logged again.
  if (presence.tray_shown.exchange(shown) == shown) return;
  auto log = framework::logger(log_targets::tray);
  if (shown)
    log->info("the notification area shows the Pellory icon");
  else
    log->info("no notification area shows the Pellory icon");
}

}  // namespace

Result<TrayItems> make_tray_items() {
  TrayItems items;
  auto open = framework::make_menu_item({.id = open_id, .text = "Open Pellory", .enabled = true, .accelerator = ""});
  if (!open) return open.error();
  auto quick_add = framework::make_menu_item(
      {.id = quick_add_id, .text = "Quick Add\u2026", .enabled = true, .accelerator = "Ctrl+Space"});
  if (!quick_add) return quick_add.error();
  // Starts unchecked, which matches SyncState starting unpaused.
  auto pause_sync = framework::make_check_menu_item(
      {.id = pause_sync_id, .text = "Pause sync", .enabled = true, .accelerator = ""}, false);
  if (!pause_sync) return pause_sync.error();
  auto quit = framework::make_menu_item({.id = quit_id, .text = "Quit Pellory", .enabled = true, .accelerator = ""});
  if (!quit) return quit.error();
  // Filled in only after all four items exist, so a failure above never hands back a partial set.
  items.open = *open;
  items.quick_add = *quick_add;
  items.pause_sync = *pause_sync;
  items.quit = *quit;
  return items;
}

Result<std::shared_ptr<framework::Menu>> make_tray_menu(const TrayItems& items,
                                                        std::shared_ptr<MenuItem> updates_item) {
  auto first = framework::make_menu_separator();
  if (!first) return first.error();
  auto second = framework::make_menu_separator();
  if (!second) return second.error();
  return framework::Menu::create(
      {items.open, items.quick_add, *first, items.pause_sync, *second, std::move(updates_item), items.quit});
}

Result<void> build_tray(App& app, std::shared_ptr<MenuItem> updates_item) {
  // the_icon is set only at the very end, so a build that failed earlier does not block another
  // attempt, while a second icon is refused.
  if (the_icon != nullptr)
    return framework::make_error(framework::ErrorKind::invalid_state, "the notification-area icon exists already");
  auto items = make_tray_items();
  if (!items) return items.error();
  auto menu = make_tray_menu(*items, std::move(updates_item));
  if (!menu) return menu.error();

  // The handle given to setup may not outlive it; the callbacks keep a copy of their own.
  App handle = app;
  // The menu callback shares ownership of this item, so it can still read the check mark after the
  // local items are gone.
  std::shared_ptr<MenuItem> pause_sync = items->pause_sync;
  framework::TrayIconOptions options;
  options.id = "pellory";
  options.tooltip = app.context().identity.product_name;
  options.menu = *menu;
  // Leaves the left click free for handle_tray_click, which opens main.
  options.menu_on_left_click = false;
  options.on_menu = [handle, pause_sync](const framework::MenuEvent& event) mutable {
    handle_tray_menu(handle, *pause_sync, event);
  };
  options.on_event = [handle](const framework::TrayEvent& event) mutable { handle_tray_click(handle, event); };
  options.on_shown_changed = [handle](bool shown) mutable {
    if (following_host) set_presence(handle, shown);
  };
  options.image = app.context().default_window_icon;
  auto icon = framework::TrayIcon::build(std::move(options));
  if (!icon) return icon.error();
  // Ownership is given up here on purpose: the icon has to outlive this function and is never
  // deleted.
  the_icon = icon->release();
  return framework::ok();
}

void mark_tray_shown(App& app) {
  // Set before the current state is read, so changes reported from now on are followed. With no
  // icon built, presence is recorded as false.
  following_host = true;
  set_presence(app, the_icon != nullptr && the_icon->shown());
}

void handle_tray_menu(App& app, const MenuItem& pause_sync, const framework::MenuEvent& event) {
  if (event.id == open_id) {
    shell::show_main(app);
  } else if (event.id == quick_add_id) {
    shell::toggle_quick_add(app);
  } else if (event.id == pause_sync_id) {
    // The item has flipped its own mark already; the mark is the user's new choice.
    auto checked = pause_sync.checked();
    // With the mark unreadable, the stored pause flag stays as it was and nothing is announced.
    if (!checked) {
      framework::logger(log_targets::tray)->error("could not read the Pause sync item: {}", checked.error().message);
      return;
    }
    shell::record_sync_paused(app, *checked);
  } else if (event.id == quit_id) {
    app.exit(0);
  }
  // Anything else, such as the updates item, belongs to other listeners.
}

void handle_tray_click(App& app, const framework::TrayEvent& event) {
  // Acts on the release of the left button alone, so a press and its release open main once.
  if (event.kind == framework::TrayEventKind::click && event.button == framework::MouseButton::left &&
      event.state == framework::ButtonState::up)
    shell::show_main(app);
}

}  // namespace pellory::tray
