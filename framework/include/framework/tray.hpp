#pragma once
// Notification-area icon and its menu.
//
// On Linux the icon is a StatusNotifierItem on the session bus and its menu is exported over
// com.canonical.dbusmenu; the panel (the "host") draws both. Whether any host shows the icon
// right now is reported separately, because an item can exist on a bus where nobody draws it.
//
// Threads: build menus and icons on the main thread. Menu items can be changed from any thread;
// the change is carried out on the main thread. Every callback runs on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/context.hpp"
#include "framework/result.hpp"

namespace framework {
namespace detail {
struct ImplAccess;
}

enum class MenuItemKind { item, check, separator };

// A shared handle to one menu entry. Reads answer from the last value set or chosen; writes are
// checked at once and then applied on the main thread, in the order they were made.
class MenuItem {
 public:
  struct Impl;
  explicit MenuItem(std::shared_ptr<Impl> impl);

  const std::string& id() const;
  MenuItemKind kind() const;

  std::string text() const;
  bool enabled() const;
  // The check mark; an error for items that are not check items.
  Result<bool> checked() const;
  // The accelerator as given at creation, e.g. "Ctrl+Space"; empty when none.
  const std::string& accelerator() const;

  Result<void> set_text(const std::string& text);
  Result<void> set_enabled(bool enabled);
  Result<void> set_checked(bool checked);

 private:
  friend struct detail::ImplAccess;
  std::shared_ptr<Impl> impl_;
};

struct MenuItemOptions {
  std::string id;
  std::string text;
  bool enabled = true;
  // Shown at the right of the item, e.g. "Ctrl+Space" or "Ctrl+Shift+Q"; the key itself is not
  // bound by the menu.
  std::string accelerator;
};

// A plain item, a check item (which flips its own mark when chosen) and a separator. Errors:
// an empty id, text that is not UTF-8, an accelerator that names no known key or modifier.
Result<std::shared_ptr<MenuItem>> make_menu_item(const MenuItemOptions& options);
Result<std::shared_ptr<MenuItem>> make_check_menu_item(const MenuItemOptions& options, bool checked);
Result<std::shared_ptr<MenuItem>> make_menu_separator();

struct MenuEvent {
  std::string id;  // the chosen item's id
};

// A flat menu. An item can belong to one menu only.
class Menu {
 public:
  struct Impl;
  explicit Menu(std::shared_ptr<Impl> impl);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  static Result<std::shared_ptr<Menu>> create(std::vector<std::shared_ptr<MenuItem>> items);

  const std::vector<std::shared_ptr<MenuItem>>& items() const;

 private:
  friend struct detail::ImplAccess;
  std::shared_ptr<Impl> impl_;
};

// Listeners that see every menu event of the process, whichever menu it came from. Each gets
// events after the menu's own handler. Returns a token for remove_menu_listener.
using MenuListener = std::function<void(const MenuEvent&)>;
std::uint64_t add_menu_listener(MenuListener listener);
void remove_menu_listener(std::uint64_t token);

enum class MouseButton { left, right, middle };
enum class ButtonState { up, down };
enum class TrayEventKind { click, double_click, enter, move, leave };

struct TrayEvent {
  TrayEventKind kind = TrayEventKind::click;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
  int x = 0;  // screen position, as far as the host tells it
  int y = 0;
};

struct TrayIconOptions {
  std::string id;
  std::string tooltip;
  std::shared_ptr<Menu> menu;
  // When false, a primary click is reported as an event and the menu opens only on a secondary
  // (right) click.
  bool menu_on_left_click = true;
  std::function<void(const MenuEvent&)> on_menu;
  std::function<void(const TrayEvent&)> on_event;
  std::optional<WindowIcon> image;  // none: the icon is built without an image
  // Called whenever a host starts or stops showing the icon.
  std::function<void(bool shown)> on_shown_changed;
};

// The icon lives as long as this object. Building fails when the session bus cannot be reached
// or the icon cannot be published there; a bus without any panel is not a failure (shown() is
// then false until one appears). Building asks a watcher already on the bus at once (waiting at
// most a couple of seconds), so shown() is right as soon as build() returns.
class TrayIcon {
 public:
  struct Impl;
  explicit TrayIcon(std::unique_ptr<Impl> impl);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  static Result<std::unique_ptr<TrayIcon>> build(TrayIconOptions options);

  // True while a notification-area host on the bus has the icon and can show it.
  bool shown() const;
  // The bus name under which the icon is published.
  const std::string& bus_name() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace framework
