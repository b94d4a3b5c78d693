#include "framework/glib_ptr.hpp"
#include "framework/callback_guard.hpp"
#include "framework/global_shortcut.hpp"

#include <X11/XKBlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/log.hpp"

namespace framework::global_shortcut {
namespace {

// What a grab covers: the keys (code and shift level) that make the key in the first layout, and
// the real modifiers the accelerator's modifiers map to.
struct GrabShape {
  std::vector<std::pair<guint, gint>> keys;
  guint modifiers = 0;
  bool operator==(const GrabShape&) const = default;
};

struct Binding {
  std::string accelerator;
  Handler handler;
  guint key = 0;
  GdkModifierType mods = static_cast<GdkModifierType>(0);
  GrabShape shape = {};
  KeyCode keycode = 0;
  // A held key repeats its press; only the first press after a release counts.
  bool held = false;
  Time last_press = 0;
};

// Keyed by accelerator; the Binding's address is the grab's user data, so entries stay put.
std::map<std::string, std::unique_ptr<Binding>>& bindings() {
  static std::map<std::string, std::unique_ptr<Binding>> all;
  return all;
}

void notify(Binding& binding, ShortcutState state) {
  // A handler's failure must not unwind into the toolkit.
  guarded("a global shortcut", [&] {
    if (binding.handler) binding.handler(binding.accelerator, state);
  });
}

// Longest gap between two presses of a held key: the keyboard's repeat delay, with a margin. A
// press after a longer gap counts as new even if its release was never seen.
Time repeat_gap_ms() {
  static const Time gap = [] {
    unsigned int delay = 660, interval = 40;
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display))
      XkbGetAutoRepeatRate(gdk_x11_display_get_xdisplay(display), XkbUseCoreKbd, &delay, &interval);
    return Time(std::max(delay, interval)) + 250;
  }();
  return gap;
}

void on_key(const char*, void* user_data) {
  auto& binding = *static_cast<Binding*>(user_data);
  Time now = keybinder_get_current_event_time();
  bool repeat = binding.held && now >= binding.last_press && now - binding.last_press <= repeat_gap_ms();
  binding.held = true;
  binding.last_press = now;
  if (!repeat) notify(binding, ShortcutState::pressed);
}

// The grab reports the key's release to this program too; the grab library only reports presses.
GdkFilterReturn on_root_event(GdkXEvent* raw, GdkEvent*, gpointer) {
  const auto* event = static_cast<const XEvent*>(raw);
  if (event->type != KeyRelease) return GDK_FILTER_CONTINUE;
  for (auto& [accelerator, binding] : bindings()) {
    if (binding->keycode != event->xkey.keycode || !binding->held) continue;
    binding->held = false;
    notify(*binding, ShortcutState::released);
  }
  return GDK_FILTER_CONTINUE;
}

GrabShape grab_shape(guint key, GdkModifierType mods) {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  GrabShape shape = {};
  g_free_ptr<GdkKeymapKey> keys;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(keymap, key, out(keys), &count)) {
    for (gint i = 0; i < count; ++i)
      if (keys.get()[i].group == 0) shape.keys.emplace_back(keys.get()[i].keycode, keys.get()[i].level);
  }
  std::sort(shape.keys.begin(), shape.keys.end());
  gdk_keymap_map_virtual_modifiers(keymap, &mods);
  shape.modifiers = mods;
  return shape;
}

KeyCode keycode_of(guint key) { return XKeysymToKeycode(gdk_x11_display_get_xdisplay(gdk_display_get_default()), key); }

// The grab library answers every keymap change by releasing each grab and taking it again, a
// server round trip apart; a press in that gap goes to the focused window instead. The first key
// from a newly used keyboard changes the keymap, so the gap opens just as the user presses the
// combination. Here a grab is renewed only when the keys it covers have really changed.
void on_keys_changed(GdkKeymap*, gpointer) {
  for (auto& [accelerator, binding] : bindings()) {
    GrabShape now = grab_shape(binding->key, binding->mods);
    if (now == binding->shape) continue;
    keybinder_unbind(accelerator.c_str(), on_key);
    binding->shape = now;
    binding->keycode = keycode_of(binding->key);
    binding->held = false;
    if (!keybinder_bind(accelerator.c_str(), on_key, binding.get()))
      framework_logger()->warn(
          "{} no longer works system-wide: another program took it when the keyboard layout changed", accelerator);
  }
}

// Handler ids only grow, so the handlers the grab library adds to the keymap while it starts lie
// between two probes; its own keymap handler is held back in favour of on_keys_changed.
gulong probe_handler_id(GdkKeymap* keymap) {
  gulong id = g_signal_connect(keymap, "keys-changed", G_CALLBACK(+[](GdkKeymap*, gpointer) {}), nullptr);
  g_signal_handler_disconnect(keymap, id);
  return id;
}

void block_keymap_handlers_between(GdkKeymap* keymap, gulong after, gulong before) {
  guint signal = g_signal_lookup("keys-changed", GDK_TYPE_KEYMAP);
  std::vector<gulong> unblocked;
  while (gulong id = g_signal_handler_find(keymap, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_UNBLOCKED),
                                           signal, 0, nullptr, nullptr, nullptr)) {
    g_signal_handler_block(keymap, id);
    if (id <= after || id >= before) unblocked.push_back(id);
  }
  for (gulong id : unblocked) g_signal_handler_unblock(keymap, id);
}

void start_grab_library() {
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  gulong after = probe_handler_id(keymap);
  keybinder_init();
  gulong before = probe_handler_id(keymap);
  block_keymap_handlers_between(keymap, after, before);
  g_signal_connect(keymap, "keys-changed", G_CALLBACK((guarded_callback<on_keys_changed, 0, "a keymap change">)),
                   nullptr);
  gdk_window_add_filter(gdk_get_default_root_window(), on_root_event, nullptr);
}

std::string label_of(guint key, GdkModifierType mods) {
  g_free_ptr<gchar> label(gtk_accelerator_get_label(key, mods));
  return label ? label.get() : "";
}

}  // namespace

Result<void> register_shortcut(const std::string& accelerator, Handler handler) {
  guint key = 0;
  GdkModifierType mods = static_cast<GdkModifierType>(0);
  gtk_accelerator_parse(accelerator.c_str(), &key, &mods);
  if (key == 0) return make_error(ErrorKind::invalid_args, "\"" + accelerator + "\" names no key");
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return make_error(ErrorKind::unsupported, "this display does not allow system-wide keys (only X11 does)");
  }
  if (bindings().count(accelerator))
    return make_error(ErrorKind::exists, label_of(key, mods) + " is registered already");
  static bool initialised = false;
  if (!initialised) {
    start_grab_library();
    initialised = true;
  }
  auto binding = std::make_unique<Binding>(Binding{accelerator, std::move(handler), key, mods});
  binding->shape = grab_shape(key, mods);
  binding->keycode = keycode_of(key);
  if (!keybinder_bind(accelerator.c_str(), on_key, binding.get())) {
    return make_error(ErrorKind::busy, "another program already holds " + label_of(key, mods));
  }
  bindings().emplace(accelerator, std::move(binding));
  return {};
}

void unregister_shortcut(const std::string& accelerator) {
  auto it = bindings().find(accelerator);
  if (it == bindings().end()) return;
  keybinder_unbind(accelerator.c_str(), on_key);
  bindings().erase(it);
}

bool is_registered(const std::string& accelerator) { return bindings().count(accelerator) != 0; }

}  // namespace framework::global_shortcut

namespace framework::global_shortcut {

Plugin global_shortcut_plugin() {
  Plugin plugin;
  plugin.name = "global-shortcut";
  plugin.on_exit = [](App&) {
    std::vector<std::string> all;
    for (const auto& [accelerator, binding] : bindings()) all.push_back(accelerator);
    for (const auto& accelerator : all) unregister_shortcut(accelerator);
  };
  return plugin;
}

}  // namespace framework::global_shortcut
