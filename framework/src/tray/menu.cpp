// Menu items and flat menus, backed by dbusmenu items so they can be exported as they are.
#include <gdk/gdk.h>

#include <atomic>
#include <map>
#include <utility>

#include "framework/glib_ptr.hpp"
#include "framework/callback_guard.hpp"
#include "framework/main_thread.hpp"
#include "tray/tray_internal.hpp"

namespace framework::tray_detail {

// Turns a text such as "Ctrl+Shift+S" into the dbusmenu shortcut form: the modifiers in their
// given order, then the key name. All parts but the last must be modifiers. The tray popup uses it
// again to build the GTK form.
Result<std::vector<std::string>> parse_accelerator(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const auto plus = text.find('+', start);
    // A trailing "+" is the plus key itself ("Ctrl++").
    if (plus == std::string::npos || plus + 1 == text.size()) {
      // For "Ctrl++" the first plus splits off "Ctrl" and the second is the last character, so the
      // rest, "+", becomes the key. In "Ctrl+" the only plus is already last, so the whole text is
      // taken as a key name and refused as unknown.
      parts.push_back(text.substr(start));
      break;
    }
    parts.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  static const std::map<std::string, std::string> modifiers = {
      {"ctrl", DBUSMENU_MENUITEM_SHORTCUT_CONTROL}, {"control", DBUSMENU_MENUITEM_SHORTCUT_CONTROL},
      {"alt", DBUSMENU_MENUITEM_SHORTCUT_ALT},      {"shift", DBUSMENU_MENUITEM_SHORTCUT_SHIFT},
      {"super", DBUSMENU_MENUITEM_SHORTCUT_SUPER},  {"meta", DBUSMENU_MENUITEM_SHORTCUT_SUPER}};
  std::vector<std::string> shortcut;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string lower = parts[i];
    for (auto& c : lower) c = static_cast<char>(g_ascii_tolower(c));
    const auto found = modifiers.find(lower);
    if (found == modifiers.end())
      return error(ErrorKind::invalid_args, "unknown modifier \"" + parts[i] + "\" in accelerator \"" + text + "\"");
    shortcut.push_back(found->second);
  }
  const std::string& key = parts.back();
  // The key is empty only when the whole text is, because a plus is split on only if something
  // follows it.
  if (key.empty()) return error(ErrorKind::invalid_args, "accelerator \"" + text + "\" names no key");
  // Key names depend on case, so the name is tried as written first and in lower case second. "F5"
  // matches at once, while "SPACE" is found as "space".
  guint keyval = gdk_keyval_from_name(key.c_str());
  if (keyval == GDK_KEY_VoidSymbol || keyval == 0) {
    keyval = gdk_keyval_from_name(g_free_ptr<gchar>(g_ascii_strdown(key.c_str(), -1)).get());
  }
  // The sign "+" is not itself a key name; GDK calls that key "plus".
  if (key == "+") keyval = GDK_KEY_plus;
  if (keyval == GDK_KEY_VoidSymbol || keyval == 0)
    return error(ErrorKind::invalid_args, "unknown key \"" + key + "\" in accelerator \"" + text + "\"");
  // Going through the lower-case key makes "S" and "s" yield the same name; Shift has to be given
  // as a modifier.
  const gchar* name = gdk_keyval_name(gdk_keyval_to_lower(keyval));
  if (name == nullptr)
    return error(ErrorKind::invalid_args, "unknown key \"" + key + "\" in accelerator \"" + text + "\"");
  shortcut.emplace_back(name);
  return shortcut;
}

namespace {

// Guards both the listener map and the token counter below.
std::mutex listeners_mutex;
std::map<std::uint64_t, MenuListener> listeners;
// Tokens start at 1 and rise, so the ordered map keeps listeners in the order they were added.
std::uint64_t next_listener = 1;

}  // namespace

// Runs the menu's own handler first, then the listeners registered for menus in general.
void deliver_menu_event(const std::function<void(const MenuEvent&)>& own, const MenuEvent& event) {
  if (own) own(event);
  // The listeners are copied under the lock and called after it is released, so a listener may add
  // or remove listeners without blocking on the mutex. One removed during the delivery can
  // therefore still receive this event.
  std::vector<MenuListener> current;
  {
    std::lock_guard lock(listeners_mutex);
    for (const auto& [token, listener] : listeners) current.push_back(listener);
  }
  for (const auto& listener : current) listener(event);
}

}  // namespace framework::tray_detail

namespace framework {

using tray_detail::error;

std::uint64_t add_menu_listener(MenuListener listener) {
  std::lock_guard lock(tray_detail::listeners_mutex);
  const auto token = tray_detail::next_listener++;
  tray_detail::listeners.emplace(token, std::move(listener));
  return token;
}

// An unknown or already removed token erases nothing.
void remove_menu_listener(std::uint64_t token) {
  std::lock_guard lock(tray_detail::listeners_mutex);
  tray_detail::listeners.erase(token);
}

MenuItem::Impl::~Impl() {
  if (node == nullptr) return;
  // The node may still be referenced by an exported menu living on the main thread.
  DbusmenuMenuitem* last = node;
  // The task captures the bare node and not this, because the Impl may be gone by the time the
  // main thread runs it.
  run_on_main([last] { g_object_unref(last); });
}

MenuItem::MenuItem(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// id, kind and accelerator are set while the item is made and not changed by the setters, so they
// are read without the mutex. Text, enabled and checked can change and need it.
const std::string& MenuItem::id() const { return impl_->id; }
MenuItemKind MenuItem::kind() const { return impl_->kind; }
const std::string& MenuItem::accelerator() const { return impl_->accelerator; }

std::string MenuItem::text() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->text;
}

bool MenuItem::enabled() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->enabled;
}

// An item of another kind gives an error and not false, so callers can tell "unchecked" from
// "cannot be checked".
Result<bool> MenuItem::checked() const {
  if (impl_->kind != MenuItemKind::check)
    return error(ErrorKind::unsupported, "menu item \"" + impl_->id + "\" has no check mark");
  std::lock_guard lock(impl_->mutex);
  return impl_->checked;
}

Result<void> MenuItem::set_text(const std::string& text) {
  if (impl_->kind == MenuItemKind::separator) return error(ErrorKind::unsupported, "a menu separator has no text");
  // With an explicit length, an embedded zero byte also counts as invalid. Otherwise such a text
  // would be cut short at c_str() below.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
    return error(ErrorKind::invalid_args, "menu text for \"" + impl_->id + "\" is not valid UTF-8");
  {
    std::lock_guard lock(impl_->mutex);
    // The stored value changes at once and the exported node follows on the main thread, so text()
    // does not wait for the node update.
    impl_->text = text;
  }
  // Capturing the shared impl keeps the node alive until the task has run, even if the item is
  // dropped meanwhile.
  run_on_main(
      [impl = impl_, text] { dbusmenu_menuitem_property_set(impl->node, DBUSMENU_MENUITEM_PROP_LABEL, text.c_str()); });
  return {};
}

Result<void> MenuItem::set_enabled(bool enabled) {
  if (impl_->kind == MenuItemKind::separator)
    return error(ErrorKind::unsupported, "a menu separator cannot be enabled or disabled");
  {
    std::lock_guard lock(impl_->mutex);
    impl_->enabled = enabled;
  }
  run_on_main([impl = impl_, enabled] {
    dbusmenu_menuitem_property_set_bool(impl->node, DBUSMENU_MENUITEM_PROP_ENABLED, enabled);
  });
  return {};
}

// Sets the mark without a menu event; events come from choose(), that is, from a choice in the
// menu.
Result<void> MenuItem::set_checked(bool checked) {
  if (impl_->kind != MenuItemKind::check)
    return error(ErrorKind::unsupported, "menu item \"" + impl_->id + "\" has no check mark");
  {
    std::lock_guard lock(impl_->mutex);
    impl_->checked = checked;
  }
  run_on_main([impl = impl_, checked] {
    dbusmenu_menuitem_property_set_int(
        impl->node, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
        checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  });
  return {};
}

namespace {

// Shared builder of the three item kinds. Bad input is rejected before the node is created, so a
// failure leaves nothing to release. A separator may have an empty id, and its label and enabled
// state are not exported.
Result<std::shared_ptr<MenuItem>> make_item(MenuItemKind kind, const MenuItemOptions& options, bool checked) {
  if (kind != MenuItemKind::separator && options.id.empty())
    return error(ErrorKind::invalid_args, "a menu item needs an id");
  if (!g_utf8_validate(options.text.data(), static_cast<gssize>(options.text.size()), nullptr))
    return error(ErrorKind::invalid_args, "menu text for \"" + options.id + "\" is not valid UTF-8");
  std::vector<std::string> shortcut;
  if (!options.accelerator.empty()) {
    auto parsed = tray_detail::parse_accelerator(options.accelerator);
    if (!parsed) return parsed.error();
    shortcut = std::move(parsed.value());
  }

  auto impl = std::make_shared<MenuItem::Impl>();
  impl->id = options.id;
  impl->kind = kind;
  // The original text is kept next to the parsed shortcut, because accelerator() returns it and
  // the popup parses it again.
  impl->accelerator = options.accelerator;
  impl->text = options.text;
  impl->enabled = options.enabled;
  impl->checked = checked;
  impl->node = dbusmenu_menuitem_new();
  DbusmenuMenuitem* node = impl->node;
  if (kind == MenuItemKind::separator) {
    dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
  } else {
    dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_LABEL, options.text.c_str());
    dbusmenu_menuitem_property_set_bool(node, DBUSMENU_MENUITEM_PROP_ENABLED, options.enabled);
  }
  if (kind == MenuItemKind::check) {
    dbusmenu_menuitem_property_set(node, DBUSMENU_MENUITEM_PROP_TOGGLE_TYPE, DBUSMENU_MENUITEM_TOGGLE_CHECK);
    dbusmenu_menuitem_property_set_int(
        node, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
        checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  }
  // The property is a list of key combinations, each a list of texts, hence the two builders.
  // Ctrl+S becomes one inner list: the control modifier, then "s".
  if (!shortcut.empty()) {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    for (const auto& key : shortcut) g_variant_builder_add(&keys, "s", key.c_str());
    GVariantBuilder all;
    g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
    g_variant_builder_add_value(&all, g_variant_builder_end(&keys));
    dbusmenu_menuitem_property_set_variant(node, DBUSMENU_MENUITEM_PROP_SHORTCUT, g_variant_builder_end(&all));
  }
  return std::make_shared<MenuItem>(std::move(impl));
}

}  // namespace

Result<std::shared_ptr<MenuItem>> make_menu_item(const MenuItemOptions& options) {
  return make_item(MenuItemKind::item, options, false);
}

Result<std::shared_ptr<MenuItem>> make_check_menu_item(const MenuItemOptions& options, bool checked) {
  return make_item(MenuItemKind::check, options, checked);
}

Result<std::shared_ptr<MenuItem>> make_menu_separator() { return make_item(MenuItemKind::separator, {}, false); }

// Carries out the user's choice of an item, whether it came from the exported menu or from the
// local popup. Separators and disabled items are ignored without an event.
void Menu::Impl::choose(MenuItem::Impl& item) {
  if (item.kind == MenuItemKind::separator) return;
  bool now_checked = false;
  {
    std::lock_guard lock(item.mutex);
    if (!item.enabled) return;
    if (item.kind == MenuItemKind::check) {
      item.checked = !item.checked;
      now_checked = item.checked;
    }
  }
  // The property is set after the lock is released, so handlers it triggers may read the item. It
  // comes before the event, and so does the stored flip, so a handler that reads checked() gets
  // the new state.
  if (item.kind == MenuItemKind::check)
    dbusmenu_menuitem_property_set_int(
        item.node, DBUSMENU_MENUITEM_PROP_TOGGLE_STATE,
        now_checked ? DBUSMENU_MENUITEM_TOGGLE_STATE_CHECKED : DBUSMENU_MENUITEM_TOGGLE_STATE_UNCHECKED);
  tray_detail::deliver_menu_event(on_event, MenuEvent{item.id});
}

namespace {

// Plain pointers suffice because the menu holds its items and ~Menu disconnects the handler that
// uses this.
struct Activation {
  Menu::Impl* menu;
  MenuItem::Impl* item;
};

void on_item_activated(DbusmenuMenuitem*, guint, gpointer data) {
  auto* activation = static_cast<Activation*>(data);
  guarded("a tray menu choice", [&] { activation->menu->choose(*activation->item); });
}

// GLib calls this when the handler is disconnected or its node is destroyed, which frees each
// Activation once.
void free_activation(gpointer data, GClosure*) { delete static_cast<Activation*>(data); }

}  // namespace

Menu::Menu(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Relies on items and activation_handlers running in step: handler i belongs to item i. The
// handlers are disconnected before the root is released, and clearing in_menu lets an item join
// another menu afterwards.
Menu::~Menu() {
  for (std::size_t i = 0; i < impl_->items.size(); ++i) {
    auto& item = *detail::impl_of(*impl_->items[i]);
    g_signal_handler_disconnect(item.node, impl_->activation_handlers[i]);
    dbusmenu_menuitem_child_delete(impl_->root, item.node);
    item.in_menu = false;
  }
  g_object_unref(impl_->root);
}

// Checks every item before changing one, so a failed call leaves the items free to use elsewhere.
// The position in the message counts from 1.
Result<std::shared_ptr<Menu>> Menu::create(std::vector<std::shared_ptr<MenuItem>> items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!items[i]) return error(ErrorKind::invalid_args, "menu entry " + std::to_string(i + 1) + " is empty");
    if (detail::impl_of(*items[i])->in_menu)
      return error(ErrorKind::invalid_args, "menu item \"" + items[i]->id() + "\" already belongs to a menu");
    // in_menu is set only in the later loop, so it cannot reveal a repeat within this list. For
    // {a, b, a} the third item is compared with the first and refused.
    for (std::size_t j = 0; j < i; ++j)
      if (items[j] == items[i])
        return error(ErrorKind::invalid_args, "menu item \"" + items[i]->id() + "\" is listed twice");
  }
  auto impl = std::make_shared<Impl>();
  impl->root = dbusmenu_menuitem_new();
  for (const auto& item : items) {
    auto& node = *detail::impl_of(*item);
    dbusmenu_menuitem_child_append(impl->root, node.node);
    node.in_menu = true;
    // The ids are stored in item order, as ~Menu expects. The Activation points at the Impl
    // objects, whose addresses stay the same when items is moved below.
    impl->activation_handlers.push_back(
        g_signal_connect_data(node.node, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(on_item_activated),
                              new Activation{impl.get(), &node}, free_activation, GConnectFlags{}));
  }
  impl->items = std::move(items);
  return std::make_shared<Menu>(std::move(impl));
}

const std::vector<std::shared_ptr<MenuItem>>& Menu::items() const { return impl_->items; }

}  // namespace framework
