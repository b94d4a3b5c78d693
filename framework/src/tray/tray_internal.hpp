#pragma once
// Pieces shared by the menu model, the exported menu and the status-notifier item.
#include <glib.h>
#include <libdbusmenu-glib/menuitem.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/impl_access.hpp"
#include "framework/tray.hpp"

namespace framework::tray_detail {

// Errors of this facility.
inline Error error(ErrorKind kind, std::string message) { return make_error(kind, std::move(message)); }

// The accelerator text split into dbusmenu's shortcut form: modifiers first, key last, e.g.
// "Ctrl+Space" -> {"Control", "space"}.
Result<std::vector<std::string>> parse_accelerator(const std::string& text);

// IconPixmap data: the image at its own size plus smaller copies for small panels, each as
// (width, height, ARGB32 bytes in network order). A floating a(iiay) variant.
GVariant* icon_pixmaps(const WindowIcon& image);

// Every menu event goes to the menu's own handler and then to the process-wide listeners.
void deliver_menu_event(const std::function<void(const MenuEvent&)>& own, const MenuEvent& event);

}  // namespace framework::tray_detail

namespace framework {

struct MenuItem::Impl {
  std::string id;
  MenuItemKind kind = MenuItemKind::item;
  std::string accelerator;

  mutable std::mutex mutex;  // guards the three values below
  std::string text;
  bool enabled = true;
  bool checked = false;

  // Main thread only.
  DbusmenuMenuitem* node = nullptr;
  bool in_menu = false;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl();
};

struct Menu::Impl {
  DbusmenuMenuitem* root = nullptr;
  std::vector<std::shared_ptr<MenuItem>> items;
  std::vector<gulong> activation_handlers;  // one per item, same order
  // Set by the icon that shows this menu; called on the main thread.
  std::function<void(const MenuEvent&)> on_event;

  // Chosen by the user: flips a check item's mark, then reports the event. Choices of
  // separators and disabled items are ignored, as no host offers them.
  void choose(MenuItem::Impl& item);
};

}  // namespace framework
