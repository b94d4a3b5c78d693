/*
 * Turns one JSON window definition into a WindowConfig or a config error. Small lambdas each copy
 * one key into one field and share a `problem` string: an absent or null key leaves the field's
 * default, and a key of the wrong type is noted there. Type errors, the label and the size are
 * judged only after the keys have been read, so a failure returns an error and not a half-filled
 * config.
 */
#include <string>

#include "framework/window.hpp"

namespace framework {

// A window definition from the configuration, checked whole before any window exists.
Result<WindowConfig> parse_window_config(const nlohmann::json& object) {
  if (!object.is_object()) return make_error(ErrorKind::config, "a window definition must be an object");
  WindowConfig c;
  // Holds the last mistyped key, as a later one overwrites it: if both title and width are
  // mistyped, the error names width, which is read after title.
  std::string problem;
  auto text = [&](const char* key, std::string& out) {
    if (auto it = object.find(key); it != object.end() && !it->is_null()) {
      if (it->is_string())
        out = it->get<std::string>();
      else
        problem = key;
    }
  };
  auto flag = [&](const char* key, bool& out) {
    if (auto it = object.find(key); it != object.end() && !it->is_null()) {
      if (it->is_boolean())
        out = it->get<bool>();
      else
        problem = key;
    }
  };
  auto number = [&](const char* key, double& out) {
    if (auto it = object.find(key); it != object.end() && !it->is_null()) {
      // Integers and fractions both pass, so 800 is stored as 800.0, while the string "800" is a
      // type error.
      if (it->is_number())
        out = it->get<double>();
      else
        problem = key;
    }
  };
  auto maybe_number = [&](const char* key, std::optional<double>& out) {
    if (auto it = object.find(key); it != object.end() && !it->is_null()) {
      if (it->is_number())
        out = it->get<double>();
      else
        problem = key;
    }
  };
  text("label", c.label);
  flag("create", c.create);
  text("url", c.url);
  text("title", c.title);
  number("width", c.width);
  number("height", c.height);
  maybe_number("minWidth", c.min_width);
  maybe_number("minHeight", c.min_height);
  maybe_number("maxWidth", c.max_width);
  maybe_number("maxHeight", c.max_height);
  maybe_number("x", c.x);
  maybe_number("y", c.y);
  flag("center", c.center);
  flag("visible", c.visible);
  flag("focus", c.focus);
  flag("focusable", c.focusable);
  flag("resizable", c.resizable);
  flag("maximizable", c.maximizable);
  flag("minimizable", c.minimizable);
  flag("closable", c.closable);
  flag("decorations", c.decorations);
  flag("alwaysOnTop", c.always_on_top);
  flag("alwaysOnBottom", c.always_on_bottom);
  flag("visibleOnAllWorkspaces", c.visible_on_all_workspaces);
  flag("skipTaskbar", c.skip_taskbar);
  flag("fullscreen", c.fullscreen);
  flag("maximized", c.maximized);
  flag("incognito", c.incognito);
  flag("devtools", c.devtools);
  flag("zoomHotkeysEnabled", c.zoom_hotkeys);
  if (auto it = object.find("userAgent"); it != object.end() && !it->is_null()) {
    if (it->is_string())
      c.user_agent = it->get<std::string>();
    else
      problem = "userAgent";
  }
  if (!problem.empty()) return make_error(ErrorKind::config, "window definition: `" + problem + "` has the wrong type");
  if (c.label.empty()) return make_error(ErrorKind::config, "window definition without a label");
  // Zero is refused as well as negative sizes. The label is known to be non-empty by now, so the
  // message can name the window.
  if (c.width <= 0 || c.height <= 0)
    return make_error(ErrorKind::config, "window " + c.label + ": size must be positive");
  return c;
}

}  // namespace framework
