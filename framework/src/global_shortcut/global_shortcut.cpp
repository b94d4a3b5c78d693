#include "framework/global_shortcut.hpp"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <keybinder.h>

#include <map>
#include <vector>

#include "framework/app.hpp"
#include <memory>

namespace framework::global_shortcut {
namespace {

struct Binding {
  std::string accelerator;
  Handler handler;
};

// Keyed by accelerator; the Binding's address is the grab's user data, so entries stay put.
std::map<std::string, std::unique_ptr<Binding>>& bindings() {
  static std::map<std::string, std::unique_ptr<Binding>> all;
  return all;
}

void on_key(const char*, void* user_data) {
  auto* binding = static_cast<Binding*>(user_data);
  try {
    if (binding->handler) binding->handler(binding->accelerator, ShortcutState::pressed);
  } catch (...) {
    // A handler's failure must not unwind into the toolkit.
  }
}

std::string label_of(guint key, GdkModifierType mods) {
  gchar* label = gtk_accelerator_get_label(key, mods);
  std::string text = label ? label : "";
  g_free(label);
  return text;
}

}  // namespace

Result<void> register_shortcut(const std::string& accelerator, Handler handler) {
  guint key = 0;
  GdkModifierType mods = static_cast<GdkModifierType>(0);
  gtk_accelerator_parse(accelerator.c_str(), &key, &mods);
  if (key == 0) return make_error("invalid-args", "\"" + accelerator + "\" names no key");
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return make_error("unsupported", "this display does not allow system-wide keys (only X11 does)");
  }
  if (bindings().count(accelerator)) return make_error("exists", label_of(key, mods) + " is registered already");
  static bool initialised = false;
  if (!initialised) {
    keybinder_init();
    initialised = true;
  }
  auto binding = std::make_unique<Binding>(Binding{accelerator, std::move(handler)});
  if (!keybinder_bind(accelerator.c_str(), on_key, binding.get())) {
    return make_error("busy", "another program already holds " + label_of(key, mods));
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
