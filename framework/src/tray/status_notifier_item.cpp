// The notification-area icon as a StatusNotifierItem, with its menu exported over dbusmenu.
//
// The item registers with the StatusNotifierWatcher whenever one appears on the bus and asks it
// whether a host (a panel that draws items) is registered; only then does the icon show.
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <atomic>

#include "framework/glib_ptr.hpp"
#include "framework/callback_guard.hpp"
#include "framework/log.hpp"
#include "tray/tray_internal.hpp"

namespace framework {

namespace {

constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* item_interface = "org.kde.StatusNotifierItem";
// Used three times: for the menu server, for the Menu property and for the check that the menu is
// on the bus. All three must name the same object.
constexpr const char* menu_path = "/MenuBar";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";
constexpr const char* watcher_interface = "org.kde.StatusNotifierWatcher";

// GDBus checks calls and property reads against this description. The types must match what
// get_property returns, and a new property needs a branch there, or it is answered with an empty
// text.
constexpr const char* item_xml = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// Counts icons within the process, so that two of them ask for different bus names.
std::atomic<int> icons_made{0};

// The exported menu appears on the bus a moment after it is made; a host reads it as soon as the
// item registers, so registration waits for it (20 ms a try, 5 s at most).
constexpr int menu_wait_tries = 250;
constexpr guint menu_wait_interval_ms = 20;

}  // namespace

// State of one icon. Bus callbacks receive its plain address, so it must stay at one place on the
// heap, and the destructor has to withdraw each of them. Zero ids, null pointers and an empty
// bus_name mean that the step was not reached, which lets a half-built icon be torn down as well.
struct TrayIcon::Impl {
  TrayIconOptions options;
  GDBusConnection* bus = nullptr;
  GDBusNodeInfo* node_info = nullptr;
  GVariant* pixmaps = nullptr;  // owned, not floating
  DbusmenuServer* menu_server = nullptr;
  // Passed to the asynchronous calls; cancelling it tells their callbacks that the icon is gone.
  GCancellable* cancellable = nullptr;
  // Filled in only once the name is owned, since the destructor releases whatever is here.
  std::string bus_name;
  guint object_id = 0;
  guint watch_id = 0;
  guint host_added_id = 0;
  guint host_removed_id = 0;

  // Main thread only; `shown` is read from anywhere.
  bool watcher_present = false;
  std::string watcher_owner;        // unique name of the watcher registered with
  std::uint64_t watcher_round = 0;  // replies of an earlier watcher are dropped
  std::atomic<bool> shown{false};
  // Carries no value. Its expiry tells a waiting timer, which the cancellable does not reach, that
  // the icon no longer exists.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  ~Impl();

  void set_shown(bool now);
  void first_look();
  void register_when_menu_ready(int tries_left);
  void register_with_watcher();
  void ask_for_host();
  void popup_menu(int x, int y);
  void report(TrayEvent event);
};

namespace {

// Serves the calls a host makes when the user clicks the icon. Activate stands for the left
// button, ContextMenu for the right and SecondaryActivate for the middle one. In each case the
// event is reported before a menu opens.
void invoke_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<TrayIcon::Impl*>(data);
  const std::string name = method;
  gint x = 0;
  gint y = 0;
  if (name == "Scroll") {
    // Scrolling is acknowledged with an empty reply and otherwise dropped, so the host gets no
    // error for it.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  if (name != "ContextMenu" && name != "Activate" && name != "SecondaryActivate") {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "no method %s",
                                          method);
    return;
  }
  // The format fits because the three remaining methods are declared with two integers, and GDBus
  // refuses calls whose arguments differ from the declaration.
  g_variant_get(parameters, "(ii)", &x, &y);
  // Answer first: the host must not wait on whatever the handlers do.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  TrayEvent event;
  event.x = x;
  event.y = y;
  if (name == "Activate") {
    event.button = MouseButton::left;
    self->report(event);
    // A left click opens the menu only when the option asks for it; a right click below does so
    // regardless of the option.
    if (self->options.menu_on_left_click) self->popup_menu(x, y);
  } else if (name == "ContextMenu") {
    event.button = MouseButton::right;
    self->report(event);
    self->popup_menu(x, y);
  } else {
    event.button = MouseButton::middle;
    self->report(event);
  }
}

// The four parts are icon name, icon images, title and description. The text goes into the title
// and the other three stay empty.
GVariant* tooltip_value(const std::string& text) {
  return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0), text.c_str(),
                       "");
}

// Answers each property read from the current options. Unlisted names fall through to an empty
// text, which fits because the remaining properties are texts.
GVariant* get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                       gpointer data) {
  auto* self = static_cast<TrayIcon::Impl*>(data);
  const std::string name = property;
  const auto& options = self->options;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(options.id.c_str());
  if (name == "Title") return g_variant_new_string(options.tooltip.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  // GDBus releases the value it is given. The others are freshly made, but this one is kept for
  // the icon's lifetime, so it is handed out with an extra reference.
  if (name == "IconPixmap") return g_variant_ref(self->pixmaps);
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap")
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
  if (name == "ToolTip") return tooltip_value(options.tooltip);
  if (name == "ItemIsMenu") return g_variant_new_boolean(options.menu_on_left_click);
  // An object path may not be empty, so "/" stands for "no menu".
  if (name == "Menu") return g_variant_new_object_path(options.menu ? menu_path : "/");
  return g_variant_new_string("");  // the icon, overlay and attention names and the theme path
}

// The host's calls come over the bus: whatever they make a handler throw stays here.
const GDBusInterfaceVTable item_vtable = {guarded_callback<invoke_method, 0, "a tray icon method call">,
                                          guarded_callback<get_property, nullptr, "a tray icon property read">,
                                          nullptr,
                                          {}};

// Runs when the name watch starts and a watcher exists, and again whenever one takes the name. A
// different owner means a restarted watcher that does not know the icon, so registration begins
// anew.
void watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
  auto* self = static_cast<TrayIcon::Impl*>(data);
  if (self->watcher_present && self->watcher_owner == owner) return;  // registered at build time
  self->watcher_present = true;
  self->watcher_owner = owner;
  // Raised before registering, so the calls made below carry the new round.
  ++self->watcher_round;
  self->register_when_menu_ready(menu_wait_tries);
}

void watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
  auto* self = static_cast<TrayIcon::Impl*>(data);
  self->watcher_present = false;
  self->watcher_owner.clear();
  // Replies still on their way from the departed watcher now carry an old round and are dropped,
  // so they cannot set the icon to shown again.
  ++self->watcher_round;
  self->set_shown(false);
}

// Serves both the arrival and the departure of a host. It asks the watcher again instead of
// judging by the signal, because another host may remain after one has left.
void host_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer data) {
  auto* self = static_cast<TrayIcon::Impl*>(data);
  if (self->watcher_present) self->ask_for_host();
}

// Travels with a call to the watcher and records the round in which it was sent.
struct Pending {
  TrayIcon::Impl* self;
  std::uint64_t round;
};

// Returns the icon when the reply still concerns the current watcher.
TrayIcon::Impl* still_current(Pending* pending, GError* failure) {
  // Must come first: a cancelled call means the icon is being or has been destroyed, and then
  // pending->self may not be touched.
  if (failure != nullptr && g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return nullptr;
  // A call sent in round 1 is dropped if the watcher restarts before the reply: leaving makes it
  // round 2 and returning makes it round 3.
  if (pending->round != pending->self->watcher_round || !pending->self->watcher_present) return nullptr;
  return pending->self;
}

// The boolean a Properties.Get reply boxes, false when it is anything else.
bool boxed_boolean(GVariant* reply) {
  // Unpacking "v" yields a new reference, which boxed takes over and releases.
  GVariant* raw = nullptr;
  g_variant_get(reply, "(v)", &raw);
  g_variant_ptr boxed(raw);
  return g_variant_is_of_type(boxed.get(), G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(boxed.get());
}

constexpr auto guarded_host_changed = guarded_callback<host_changed, 0, "a tray host change">;

// Handles the watcher's reply to the registration. Being registered does not yet mean being drawn,
// so success leads on to the question about a host.
void registered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_error_ptr failure;
  const g_variant_ptr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(failure)));
  TrayIcon::Impl* self = still_current(pending.get(), failure.get());
  if (self == nullptr) return;
  if (failure != nullptr) {
    framework_logger()->warn("the notification-area watcher refused the icon: {}", failure->message);
    // Takes back a true that first_look may have set before the registration was tried.
    self->set_shown(false);
    return;
  }
  self->ask_for_host();
}

// Settles whether the icon counts as shown. If the question fails, the answer is taken to be no
// host.
void host_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_error_ptr failure;
  g_variant_ptr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(failure)));
  TrayIcon::Impl* self = still_current(pending.get(), failure.get());
  if (self == nullptr) return;
  bool host = false;
  if (failure != nullptr) {
    framework_logger()->warn("could not ask the notification-area watcher for a host: {}", failure->message);
  } else {
    host = boxed_boolean(reply.get());
  }
  self->set_shown(host);
}

}  // namespace

namespace {

// Carries one try of the wait for the menu through the bus call and, if that fails, through the
// timer that starts the next.
struct MenuWait {
  TrayIcon::Impl* self;
  std::weak_ptr<int> alive;  // expires with the icon
  std::uint64_t round;
  int tries_left;
};

// Registers the icon once its menu has answered, or schedules another try. Every failure except
// cancellation counts as "not there yet", including a timeout.
void menu_answer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<MenuWait> wait(static_cast<MenuWait*>(data));
  g_error_ptr failure;
  const g_variant_ptr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, out(failure)));
  const bool cancelled = failure != nullptr && g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
  const bool missing = failure != nullptr && !cancelled;
  // wait->self is read after this line and not before, because a cancelled call means the icon is
  // going away.
  if (cancelled) return;
  TrayIcon::Impl* self = wait->self;
  if (wait->round != self->watcher_round || !self->watcher_present) return;
  // When the tries are used up the icon registers anyway, so a menu that does not answer delays it
  // but does not block it.
  if (!missing || wait->tries_left <= 0) {
    self->register_with_watcher();
    return;
  }
  // Ownership moves to the timer callback, which wraps the same object again and frees it whether
  // or not it tries once more.
  auto* again = wait.release();
  g_timeout_add(
      menu_wait_interval_ms,
      +[](gpointer data) -> gboolean {
        std::unique_ptr<MenuWait> wait(static_cast<MenuWait*>(data));
        // The timer is not stopped by the destructor, so this test has to come before self is
        // used.
        if (wait->alive.expired()) return G_SOURCE_REMOVE;  // the icon is gone
        guarded("registering the tray icon", [&] { wait->self->register_when_menu_ready(wait->tries_left - 1); });
        return G_SOURCE_REMOVE;
      },
      again);
}

}  // namespace

// An icon without a menu has nothing to wait for. Otherwise the question is sent to this process's
// own bus address, and it must be asynchronous because the main loop has to be free to serve it.
// menu_answer continues from there.
void TrayIcon::Impl::register_when_menu_ready(int tries_left) {
  if (menu_server == nullptr) {
    register_with_watcher();
    return;
  }
  // Ask the exported menu for its version, through the bus, as a host would.
  g_dbus_connection_call(bus, g_dbus_connection_get_unique_name(bus), menu_path, "org.freedesktop.DBus.Properties",
                         "Get", g_variant_new("(ss)", "com.canonical.dbusmenu", "Version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, 2000, cancellable,
                         guarded_callback<menu_answer, 0, "the tray menu's answer">,
                         new MenuWait{this, alive, watcher_round, tries_left});
}

// Announces the icon by its well-known name and not by an object path. The reply goes to
// registered(), stamped with the current round.
void TrayIcon::Impl::register_with_watcher() {
  g_dbus_connection_call(bus, watcher_name, watcher_path, watcher_interface, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, cancellable,
                         guarded_callback<registered, 0, "the tray registration's answer">,
                         new Pending{this, watcher_round});
}

// Reads the watcher's property on whether a host is registered; host_answer turns the reply into
// the shown state.
void TrayIcon::Impl::ask_for_host() {
  g_dbus_connection_call(bus, watcher_name, watcher_path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", watcher_interface, "IsStatusNotifierHostRegistered"),
                         G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, cancellable,
                         guarded_callback<host_answer, 0, "the tray host's answer">, new Pending{this, watcher_round});
}

// Looks for a watcher while the icon is being built, so that shown() can already be right when
// build returns. The two calls block for up to 2 seconds each.
void TrayIcon::Impl::first_look() {
  g_error_ptr failure;
  g_variant_ptr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
      g_variant_new("(s)", watcher_name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, out(failure)));
  if (reply == nullptr) return;  // no watcher yet: the name watch picks it up when one comes
  // "&s" borrows the text from reply, so it must be copied into watcher_owner before reply is
  // replaced below.
  const gchar* owner = nullptr;
  g_variant_get(reply.get(), "(&s)", &owner);
  // Set before the registration starts, because replies that arrive while no watcher is marked
  // present are discarded.
  watcher_present = true;
  watcher_owner = owner;
  ++watcher_round;

  reply.reset(g_dbus_connection_call_sync(bus, watcher_name, watcher_path, "org.freedesktop.DBus.Properties", "Get",
                                          g_variant_new("(ss)", watcher_interface, "IsStatusNotifierHostRegistered"),
                                          G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, out(failure)));
  if (reply == nullptr) {
    framework_logger()->warn("could not ask the notification-area watcher for a host: {}", failure->message);
    // A failed question does not end the attempt: the icon still registers, and a successful
    // registration asks for the host again.
    register_when_menu_ready(menu_wait_tries);
    return;
  }
  const bool host = boxed_boolean(reply.get());
  // A host is there: the icon counts as shown from now, and registers once its menu is on the bus.
  set_shown(host);
  register_when_menu_ready(menu_wait_tries);
}

// The exchange returns the previous value, so the callback runs on real changes only. A new icon
// starts as false, so a first result of false is not reported.
void TrayIcon::Impl::set_shown(bool now) {
  if (shown.exchange(now) == now) return;
  if (options.on_shown_changed) options.on_shown_changed(now);
}

void TrayIcon::Impl::report(TrayEvent event) {
  if (options.on_event) options.on_event(event);
}

// Builds a GTK copy of the menu for a single showing, with the texts, marks and enabled states of
// this moment. Choices go to Menu::Impl::choose, as they do from the exported menu. Without a menu
// or a display it does nothing.
void TrayIcon::Impl::popup_menu(int x, int y) {
  // Hosts normally draw the exported menu themselves; this covers those that ask the item to.
  if (!options.menu || gdk_display_get_default() == nullptr) return;
  GtkWidget* popup = gtk_menu_new();
  for (const auto& item : options.menu->items()) {
    GtkWidget* widget = nullptr;
    if (item->kind() == MenuItemKind::separator) {
      widget = gtk_separator_menu_item_new();
    } else {
      widget = item->kind() == MenuItemKind::check ? gtk_check_menu_item_new_with_label(item->text().c_str())
                                                   : gtk_menu_item_new_with_label(item->text().c_str());
      if (item->kind() == MenuItemKind::check) {
        auto checked = item->checked();
        // Must happen before the handler is connected below: changing the active state emits
        // "activate", which would count as the user's choice and flip the item.
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), checked && checked.value());
      }
      gtk_widget_set_sensitive(widget, item->enabled());
      if (!item->accelerator().empty()) {
        guint key = 0;
        GdkModifierType mods{};
        auto parts = tray_detail::parse_accelerator(item->accelerator());
        if (parts) {
          std::string gtk_form;
          // Each modifier is put in angle brackets, so Ctrl+Shift+S becomes "<Control><Shift>s",
          // the form GTK parses.
          for (std::size_t i = 0; i + 1 < parts.value().size(); ++i) gtk_form += "<" + parts.value()[i] + ">";
          gtk_form += parts.value().back();
          gtk_accelerator_parse(gtk_form.c_str(), &key, &mods);
        }
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget));
        // This sets the key text shown beside the label; it does not bind the key to anything.
        if (key != 0 && GTK_IS_ACCEL_LABEL(label)) gtk_accel_label_set_accel(GTK_ACCEL_LABEL(label), key, mods);
      }
      // Weak pointers, because the popup can still be open when the menu or the item is dropped.
      struct Choice {
        std::weak_ptr<Menu::Impl> menu;
        std::weak_ptr<MenuItem::Impl> item;
      };
      auto* choice = new Choice{detail::impl_of(*options.menu), detail::impl_of(*item)};
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
            auto* chosen = static_cast<Choice*>(data);
            // Locking both keeps them alive while choose runs, even if a handler drops the last
            // outside reference. If either is gone, the click has no effect.
            auto menu = chosen->menu.lock();
            auto entry = chosen->item.lock();
            if (menu && entry) guarded("a tray menu choice", [&] { menu->choose(*entry); });
          }),
          choice, +[](gpointer data, GClosure*) { delete static_cast<Choice*>(data); }, GConnectFlags{});
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(popup), widget);
  }
  gtk_widget_show_all(popup);
  g_signal_connect(popup, "deactivate", G_CALLBACK(+[](GtkMenuShell* shell, gpointer) {
                     // Destroy after the activation that closed it has been delivered.
                     g_idle_add(
                         +[](gpointer widget) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(widget));
                           return G_SOURCE_REMOVE;
                         },
                         shell);
                   }),
                   nullptr);
  // No input event started this (the request came over the bus), so place the menu at the spot
  // the host names, on the root window.
  GdkWindow* root = gdk_screen_get_root_window(gdk_screen_get_default());
  const GdkRectangle spot{x, y, 1, 1};
  // A stand-in for the click the host saw, so the menu can take the pointer grab.
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
  // gdk_event_free releases the event's window, so the event needs a reference of its own to the
  // root window.
  trigger->button.window = GDK_WINDOW(g_object_ref(root));
  trigger->button.button = GDK_BUTTON_SECONDARY;
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.x_root = x;
  trigger->button.y_root = y;
  if (GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default()))
    gdk_event_set_device(trigger, gdk_seat_get_pointer(seat));
  // The top left corner of the menu is placed on the top left corner of the one-pixel spot, that
  // is, at x, y.
  gtk_menu_popup_at_rect(GTK_MENU(popup), root, &spot, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
}

// Cancels first, so that calls in flight end as cancelled, then withdraws the callbacks that hold
// this address. The connection is released last because the steps before it use it. Each member is
// tested, since build can fail at several points and destroys what it has so far.
TrayIcon::Impl::~Impl() {
  if (cancellable) {
    g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
  }
  if (watch_id) g_bus_unwatch_name(watch_id);
  if (bus) {
    if (host_added_id) g_dbus_connection_signal_unsubscribe(bus, host_added_id);
    if (host_removed_id) g_dbus_connection_signal_unsubscribe(bus, host_removed_id);
    if (object_id) g_dbus_connection_unregister_object(bus, object_id);
    if (!bus_name.empty()) {
      // Wrapping the reply in a temporary releases it at once. The result is ignored, and the call
      // waits for one second at most.
      g_variant_ptr(g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
          g_variant_new("(s)", bus_name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr));
    }
  }
  if (menu_server) g_object_unref(menu_server);
  if (pixmaps) g_variant_unref(pixmaps);
  if (node_info) g_dbus_node_info_unref(node_info);
  if (bus) g_object_unref(bus);
}

TrayIcon::TrayIcon(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here and not where the class is declared, because destroying the unique_ptr needs the
// complete Impl.
TrayIcon::~TrayIcon() = default;

// Reads the atomic, so it can be called from other threads than the main one.
bool TrayIcon::shown() const { return impl_->shown.load(); }
const std::string& TrayIcon::bus_name() const { return impl_->bus_name; }

// Publishes the icon step by step: object, bus name, menu, signals, then the watcher. An early
// return destroys impl, which undoes the steps already taken. A missing watcher or host is no
// error: the icon is returned and shown() stays false until both exist.
Result<std::unique_ptr<TrayIcon>> TrayIcon::build(TrayIconOptions options) {
  using tray_detail::error;
  if (options.id.empty()) return error(ErrorKind::invalid_args, "a notification-area icon needs an id");
  auto impl = std::make_unique<Impl>();
  impl->options = std::move(options);
  // icon_pixmaps returns a floating value, and sinking it makes it owned for the icon's lifetime.
  // Without an image, the empty WindowIcon yields an empty list.
  impl->pixmaps = g_variant_ref_sink(impl->options.image ? tray_detail::icon_pixmaps(*impl->options.image)
                                                         : tray_detail::icon_pixmaps(WindowIcon{}));

  g_error_ptr failure;
  impl->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, out(failure));
  if (impl->bus == nullptr)
    return error(ErrorKind::unavailable, "the session bus cannot be reached: " + message_of(failure, ""));
  impl->node_info = g_dbus_node_info_new_for_xml(item_xml, out(failure));
  if (impl->node_info == nullptr)
    return error(ErrorKind::unavailable, "bad notification-item interface: " + message_of(failure, ""));
  // The object is published before the name is taken and before the watcher hears of it, so a host
  // that looks it up finds it there.
  impl->object_id = g_dbus_connection_register_object(impl->bus, item_path, impl->node_info->interfaces[0],
                                                      &item_vtable, impl.get(), nullptr, out(failure));
  if (impl->object_id == 0)
    return error(ErrorKind::unavailable, "could not publish the notification-area icon: " + message_of(failure, ""));

  // The well-known name lets the watcher notice when this process goes away.
  const std::string name =
      "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++icons_made);
  // The name joins process id and counter: the first icon of process 4242 asks for
  // "org.kde.StatusNotifierItem-4242-1".
  g_variant_ptr reply(
      g_dbus_connection_call_sync(impl->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "RequestName", g_variant_new("(su)", name.c_str(), 4u /* do not queue */),
                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, out(failure)));
  if (reply == nullptr)
    return error(ErrorKind::unavailable, "could not take the bus name " + name + ": " + message_of(failure, ""));
  // The call succeeds even if the name belongs to someone else, so the returned code has to be
  // checked as well.
  guint32 answer = 0;
  g_variant_get(reply.get(), "(u)", &answer);
  reply.reset();
  if (answer != 1 /* primary owner */) return error(ErrorKind::unavailable, "the bus name " + name + " is taken");
  impl->bus_name = name;

  // Must precede first_look, because registration decides by menu_server whether to wait for the
  // menu. Setting on_event makes choices in this menu reach the on_menu option.
  if (impl->options.menu) {
    impl->menu_server = dbusmenu_server_new(menu_path);
    dbusmenu_server_set_root(impl->menu_server, detail::impl_of(*impl->options.menu)->root);
    detail::impl_of(*impl->options.menu)->on_event = impl->options.on_menu;
  }

  // Needed before first_look, whose asynchronous calls take it along.
  impl->cancellable = g_cancellable_new();
  // Subscribed before the first look, so that a host arriving in between is not missed. Until a
  // watcher is marked present, host_changed ignores these signals.
  impl->host_added_id = g_dbus_connection_signal_subscribe(
      impl->bus, watcher_name, watcher_interface, "StatusNotifierHostRegistered", watcher_path, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, guarded_host_changed, impl.get(), nullptr);
  impl->host_removed_id = g_dbus_connection_signal_subscribe(
      impl->bus, watcher_name, watcher_interface, "StatusNotifierHostUnregistered", watcher_path, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, guarded_host_changed, impl.get(), nullptr);
  impl->first_look();
  // Started after first_look, so its first report names an owner that is normally already recorded
  // and is skipped, which avoids registering twice.
  impl->watch_id = g_bus_watch_name_on_connection(impl->bus, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  guarded_callback<watcher_appeared, 0, "the tray watcher's arrival">,
                                                  guarded_callback<watcher_vanished, 0, "the tray watcher's departure">,
                                                  impl.get(), nullptr);
  return std::make_unique<TrayIcon>(std::move(impl));
}

}  // namespace framework
