#pragma once
// Windows: their definitions, a handle for operating on one, and the events they report.
// Every window hosts exactly one web view; its label is its identity for lookups, events and
// permissions.
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "framework/result.hpp"

namespace framework {

// A window definition. Lengths are logical pixels. Keys of the JSON form are the camelCase
// names in the comments; keys the platform has no use for are accepted and ignored.
struct WindowConfig {
  std::string label;                                                   // "label"
  bool create = true;                                                  // "create": made when the application starts
  std::string url = "index.html";                                      // "url": app path of the page
  std::string title;                                                   // "title"
  double width = 800, height = 600;                                    // "width", "height": inner size
  std::optional<double> min_width, min_height, max_width, max_height;  // "minWidth", …
  std::optional<double> x, y;                                          // "x", "y"
  bool center = false;                                                 // "center"
  bool visible = true;                                                 // "visible"
  bool focus = true;                                                   // "focus": focused when first shown
  bool focusable = true;                                               // "focusable"
  bool resizable = true;                                               // "resizable"
  bool maximizable = true;                                             // "maximizable"
  bool minimizable = true;                                             // "minimizable"
  bool closable = true;                                                // "closable"
  bool decorations = true;                                             // "decorations"
  bool always_on_top = false;                                          // "alwaysOnTop"
  bool always_on_bottom = false;                                       // "alwaysOnBottom"
  bool visible_on_all_workspaces = false;                              // "visibleOnAllWorkspaces"
  bool skip_taskbar = false;                                           // "skipTaskbar"
  bool fullscreen = false;                                             // "fullscreen"
  bool maximized = false;                                              // "maximized"
  bool incognito = false;                                              // "incognito": no persistent web storage
  bool devtools = false;                                               // "devtools"
  bool zoom_hotkeys = false;                                           // "zoomHotkeysEnabled"
  std::optional<std::string> user_agent;                               // "userAgent"
};

// Reads a definition from its JSON object; unknown keys are ignored, mistyped ones are errors.
Result<WindowConfig> parse_window_config(const nlohmann::json& object);

struct Position {
  int x = 0;
  int y = 0;
};
struct Size {
  int width = 0;
  int height = 0;
};

// A handle to a window of the running application; cheap to copy.
// Operations may be called from any thread: off the main thread they are queued to it and the
// call returns at once. Queries must be made on the main thread.
class Window {
 public:
  struct Impl;
  explicit Window(std::shared_ptr<Impl> impl);

  const std::string& label() const;

  void show();
  void hide();
  void set_focus();  // raise and focus (presents the window to the window manager)
  void unminimize();
  void minimize();
  void maximize();
  void unmaximize();
  void set_fullscreen(bool on);
  void center();
  void set_position(Position position);
  void set_size(Size size);  // inner size
  void close();              // as if the user closed it (close handlers may prevent it)
  void start_dragging();     // move with the pointer, from a button press in the page
  void toggle_maximize();
  void reload();
  void eval(std::string script);  // runs in the page's main world; the result is dropped

  // Queries (main thread).
  bool is_visible() const;
  bool is_minimized() const;
  bool is_maximized() const;
  bool is_fullscreen() const;
  bool is_focused() const;
  bool is_decorated() const;
  bool is_resizable() const;
  Position outer_position() const;
  Size inner_size() const;
  Size outer_size() const;
  double scale_factor() const;
  std::string title() const;
  std::string url() const;  // the web view's current URI
  const WindowConfig& config() const;

  // The underlying GtkWindow*, for framework plugins that need the platform (window state,
  // shortcuts). Application code has no use for it.
  void* native_window() const;

 private:
  std::shared_ptr<Impl> impl_;
};

enum class WindowEventKind {
  close_requested,  // the user or close() asked to close; prevent_close() keeps it open
  destroyed,
  focused,  // focus gained
  blurred,  // focus lost
  moved,
  resized,
  state_changed,  // maximized, minimized or full-screen changed
};

struct WindowEvent {
  std::string label;
  WindowEventKind kind = WindowEventKind::focused;
  Position position;  // moved
  Size size;          // resized (inner size)

  // For close_requested: keeps the window open. Has no effect on other kinds.
  void prevent_close() const {
    if (prevent_) *prevent_ = true;
  }
  bool* prevent_ = nullptr;
};

enum class PageLoadEvent {
  started,
  // A new document is shown: its bridge announced itself. Calls that name another document
  // come from one it replaced (their messages can still be on their way).
  new_document,
  finished,
};

struct PageLoad {
  PageLoadEvent event = PageLoadEvent::started;
  std::string url;
  std::string document;  // new_document: the value its calls carry in Invoke::document
};

}  // namespace framework
