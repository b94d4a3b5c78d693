/*
 * Restores GTK windows from the state file and keeps that file current. The plugin's init step
 * calls configure, its setup step calls track for the windows, and its exit step saves a last
 * time. In between, signal handlers note geometry in the Tracked entries, and write_file merges
 * those into the saved map and writes the whole file. The handlers and steps share one Keeper
 * without a lock, so they belong on the main thread; save_window_state moves itself there. track
 * does nothing until configure has run.
 */
#include "window_state/tracker.hpp"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "framework/callback_guard.hpp"
#include "framework/desktop_entry.hpp"
#include "framework/log.hpp"
#include "framework/main_thread.hpp"

#include <future>

namespace framework::window_state {
namespace {

// Quiet time before a change is written. Changes at 0, 100 and 200 ms lead to one write at about
// 700 ms.
constexpr guint save_delay_ms = 500;

// What is known about one open window. The flags in shown follow the current state, while its
// position and size stay at the last normal ones. The window pointer is not owned, and on_destroy
// drops the entry.
struct Tracked {
  GtkWindow* window = nullptr;
  std::string label;
  ShownWindow shown;
  bool known = false;  // the geometry has been read from the window at least once
};

struct Keeper {
  Options options;
  std::filesystem::path file;
  SavedWindows saved;  // everything in the file, also windows not open now
  std::map<GtkWindow*, Tracked> tracked;
  // Id of the queued timer; 0 means none, as GLib never hands out 0 for a source.
  guint pending_save = 0;
  bool configured = false;
};

Keeper& keeper() {
  static Keeper k;
  return k;
}

// A denied label is not tracked, so its window is neither placed nor recorded. An entry already in
// the file for it is written back as it was.
bool denied(const std::string& label) {
  const auto& deny = keeper().options.denylist;
  return std::find(deny.begin(), deny.end(), label) != deny.end();
}

std::vector<Rect> monitor_work_areas(GdkDisplay* display, std::size_t& primary) {
  std::vector<Rect> areas;
  // Index into the returned list, which stays 0 when the display names no primary monitor.
  primary = 0;
  if (!display) return areas;
  GdkMonitor* primary_monitor = gdk_display_get_primary_monitor(display);
  int count = gdk_display_get_n_monitors(display);
  for (int i = 0; i < count; ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle r;
    gdk_monitor_get_workarea(monitor, &r);
    if (monitor == primary_monitor) primary = areas.size();
    areas.push_back(Rect{r.x, r.y, r.width, r.height});
  }
  return areas;
}

// Refreshes the state flags, then position and size only if the window is visible in its normal
// state. A window of 800x600 maximized to 1920x1080 is thus saved as 800x600 plus maximized, and
// can go back to that size after a restart.
void read_geometry(Tracked& t) {
  // There is no GdkWindow before the widget is realized; the flags then keep their earlier values.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(t.window));
  if (gdk) {
    GdkWindowState s = gdk_window_get_state(gdk);
    t.shown.state.maximized = (s & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    t.shown.state.fullscreen = (s & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  }
  // Maximized and full-screen geometry is not the window's own; keep the last normal one. The
  // page's full screen can be reported by a resize before the window's state says so.
  if (t.shown.state.maximized || t.shown.state.fullscreen || t.shown.page_full_screen) return;
  if (!gtk_widget_get_visible(GTK_WIDGET(t.window))) return;
  gtk_window_get_position(t.window, &t.shown.state.x, &t.shown.state.y);
  gtk_window_get_size(t.window, &t.shown.state.width, &t.shown.state.height);
  t.known = true;
}

Result<void> write_file() {
  Keeper& k = keeper();
  for (auto& [window, t] : k.tracked) {
    // Nothing has been read from this window yet, so its entry stays as loaded or as track placed
    // it.
    if (!t.known) continue;
    // Indexing creates the entry for a label seen for the first time. Windows sharing a label
    // share one entry, and the last one visited wins.
    record_window(k.saved[t.label], t.shown, k.options.flags);
  }
  // The returned value is an error when it is set; an empty one means the file was written.
  if (auto error = desktop_entry::write_file_atomically(k.file, serialize_state_file(k.saved))) {
    return make_error(ErrorKind::io, *error);
  }
  return {};
}

// For callers that have nobody to hand an error to, such as timers and signal handlers.
void save_now_logged() {
  if (auto done = write_file(); !done)
    framework_logger()->warn("could not save the window state: {}", done.error().message);
}

gboolean on_save_timer(gpointer) {
  // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; otherwise the next
  // schedule_save would try to remove a source that is gone.
  keeper().pending_save = 0;
  save_now_logged();
  return G_SOURCE_REMOVE;
}

// Restarts the delay on each call, so a drag or resize that sends many events ends in a single
// write.
void schedule_save() {
  Keeper& k = keeper();
  if (k.pending_save) g_source_remove(k.pending_save);
  k.pending_save = g_timeout_add(save_delay_ms,
                                 guarded_callback<on_save_timer, G_SOURCE_REMOVE, "saving the window state">, nullptr);
}

// Null for a window that is not tracked. The pointer holds until on_destroy erases the entry,
// since adding others to a std::map does not move it.
Tracked* find(GtkWidget* widget) {
  auto it = keeper().tracked.find(GTK_WINDOW(widget));
  return it == keeper().tracked.end() ? nullptr : &it->second;
}

gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer) {
  if (Tracked* t = find(widget)) {
    read_geometry(*t);
    schedule_save();
  }
  // FALSE lets GTK go on with its own handling of the event.
  return FALSE;
}

gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer) {
  if (Tracked* t = find(widget)) {
    // The flags come from the event, which carries the new state. Position and size are left alone
    // here.
    t->shown.state.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    t->shown.state.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // A window that starts maximized never reaches the end of read_geometry, so being visible is
    // enough here for its flags to be saved. Once set, known stays set.
    t->known = t->known || gtk_widget_get_visible(widget);
    schedule_save();
  }
  return FALSE;
}

gboolean on_page_enters_full_screen(WebKitWebView* view, gpointer) {
  if (Tracked* t = find(gtk_widget_get_toplevel(GTK_WIDGET(view)))) {
    // Only the first entry is noted. A repeated signal would find the window already full screen
    // because of the page and overwrite the earlier value.
    if (!t->shown.page_full_screen) t->shown.full_screen_before_page = t->shown.state.fullscreen;
    t->shown.page_full_screen = true;
  }
  return FALSE;  // the view goes on to make the window full screen
}

gboolean on_page_leaves_full_screen(WebKitWebView* view, gpointer) {
  if (Tracked* t = find(gtk_widget_get_toplevel(GTK_WIDGET(view)))) {
    t->shown.page_full_screen = false;
    // The delayed save writes whatever later events have recorded by then.
    schedule_save();
  }
  return FALSE;
}

// Runs before the window goes away from the screen, while its geometry can still be read.
void on_unmap(GtkWidget* widget, gpointer) {
  if (Tracked* t = find(widget)) {
    read_geometry(*t);
    // Saved at once and not through the timer, which might not get to run if the application is
    // about to end.
    save_now_logged();
  }
}

void on_destroy(GtkWidget* widget, gpointer) {
  Keeper& k = keeper();
  auto it = k.tracked.find(GTK_WINDOW(widget));
  if (it == k.tracked.end()) return;
  // The save must come before the erase: write_file merges tracked windows only, so the last
  // changes would be lost the other way round. The merged entry stays in saved for the next window
  // with this label.
  save_now_logged();
  k.tracked.erase(it);
}

// Fits the saved state to the current monitors and applies the parts selected by the flags. The
// placed state is returned in full, including parts that were not applied.
SavedWindow apply(GtkWindow* window, const std::string& label, const SavedWindow& saved, const SizeRules& rules) {
  const auto flags = keeper().options.flags;
  std::size_t primary = 0;
  auto monitors = monitor_work_areas(gtk_widget_get_display(GTK_WIDGET(window)), primary);
  const Placement placement = place_on_monitors(saved, monitors, primary, rules);
  const SavedWindow& placed = placement.window;
  if (placement.size_ignored) {
    framework_logger()->warn("ignoring the saved size {}x{} of window {}: it is larger than the screen", saved.width,
                             saved.height, label);
  } else if (placement.shrunk) {
    framework_logger()->info("saved size {}x{} of window {} does not fit its monitor; shrunk to {}x{}", saved.width,
                             saved.height, label, placed.width, placed.height);
  }
  if (placement.moved) {
    framework_logger()->info("saved window position {},{} is off every monitor; moved to {},{}", saved.x, saved.y,
                             placed.x, placed.y);
  }
  if (flags & Flag::size) {
    // The default size governs the first showing, and the resize also covers a window that already
    // has a size.
    gtk_window_set_default_size(window, placed.width, placed.height);
    gtk_window_resize(window, placed.width, placed.height);
  }
  if (flags & Flag::position) gtk_window_move(window, placed.x, placed.y);
  // The size and position set before this are what the window returns to when it is unmaximized. A
  // saved false leaves the window as it is.
  if ((flags & Flag::maximized) && placed.maximized) gtk_window_maximize(window);
  if ((flags & Flag::fullscreen) && placed.fullscreen) gtk_window_fullscreen(window);
  return placed;
}

}  // namespace

void configure(const Options& options, const std::filesystem::path& folder) {
  Keeper& k = keeper();
  k.options = options;
  k.file = folder / options.file_name;
  // Emptied and marked configured before reading, so the early returns below leave a working
  // keeper with no saved windows.
  k.saved.clear();
  k.configured = true;
  std::ifstream in(k.file, std::ios::binary);
  if (!in) {
    std::error_code ec;
    // A file that exists but cannot be opened deserves a warning. The error code form keeps a
    // failing lookup from throwing.
    if (std::filesystem::exists(k.file, ec)) {
      framework_logger()->warn("could not read the window state {}; starting without it", k.file.string());
    }
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parse_state_file(text.str());
  if (!parsed) {
    framework_logger()->warn("ignoring the window state {}: {}", k.file.string(), parsed.error().message);
    return;
  }
  auto& file = *parsed;
  for (const auto& label : file.rejected) {
    framework_logger()->warn("ignoring the saved state of window {}: it is incomplete or mistyped", label);
  }
  // Rejected labels are not carried over, so the next save drops them unless their window is
  // tracked again.
  k.saved = std::move(file.windows);
}

void track(GtkWindow* window, const std::string& label, const SizeRules& rules) {
  Keeper& k = keeper();
  // A second call for the same window is ignored; it would otherwise connect the handlers twice.
  if (!k.configured || denied(label) || k.tracked.count(window)) return;
  Tracked t;
  t.window = window;
  t.label = label;
  if (auto it = k.saved.find(label); it != k.saved.end()) {
    // The placed geometry replaces the stored one, so a bad size is not written back at exit
    // even when the window is never shown.
    it->second = apply(window, label, it->second, rules);
    // Gives the entry a usable size from the start, even if the window goes straight to maximized
    // and its normal size is never read.
    t.shown.state = it->second;
  }
  // Added before the handlers are connected, since they look the window up here and do nothing
  // when it is absent.
  k.tracked.emplace(window, std::move(t));
  g_signal_connect(window, "configure-event",
                   G_CALLBACK((guarded_callback<on_configure, FALSE, "tracking a window's size">)), nullptr);
  g_signal_connect(window, "window-state-event",
                   G_CALLBACK((guarded_callback<on_window_state, FALSE, "tracking a window's state">)), nullptr);
  g_signal_connect(window, "unmap", G_CALLBACK((guarded_callback<on_unmap, 0, "saving a hidden window's state">)),
                   nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK((guarded_callback<on_destroy, 0, "saving a closed window's state">)),
                   nullptr);
  // Only a web view that is the window's direct child is watched; one nested in a container gets
  // no full-screen handlers.
  if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window)); child && WEBKIT_IS_WEB_VIEW(child)) {
    g_signal_connect(child, "enter-fullscreen",
                     G_CALLBACK((guarded_callback<on_page_enters_full_screen, FALSE, "noting the page's full screen">)),
                     nullptr);
    g_signal_connect(child, "leave-fullscreen",
                     G_CALLBACK((guarded_callback<on_page_leaves_full_screen, FALSE, "noting the page's full screen">)),
                     nullptr);
  }
}

std::filesystem::path state_file_path() { return keeper().file; }

Result<void> save_window_state() {
  if (!is_main_thread()) {
    // Geometry lives in the toolkit, which is only touched on the main thread.
    auto done = std::make_shared<std::promise<Result<void>>>();
    auto answer = done->get_future();
    // The calling thread blocks until the main thread has run this, so the main thread must not be
    // waiting for that caller. The promise is shared because it cannot be copied, while the lambda
    // holding it may be.
    post_to_main([done] { done->set_value(save_window_state()); });
    return answer.get();
  }
  Keeper& k = keeper();
  if (!k.configured) return make_error(ErrorKind::not_found, "window state keeping is not set up");
  // Reads the windows afresh, so changes still waiting for the timer are included.
  for (auto& [window, t] : k.tracked) read_geometry(t);
  return write_file();
}

}  // namespace framework::window_state

#include "framework/app.hpp"

namespace framework::window_state {

// The hooks rely on their order: init loads the file that setup then places windows from. init
// reports success even when the file was unusable, so bad saved state does not stop the start.
Plugin window_state_plugin(Options options) {
  Plugin plugin;
  plugin.name = "window-state";
  plugin.init = [options = std::move(options)](App& app) -> Result<void> {
    configure(options, app.config_dir());
    return {};
  };
  // Runs once every window exists and before the application shows any of them.
  plugin.setup = [](App& app) -> Result<void> {
    for (auto& window : app.windows()) {
      const auto& config = window.config();
      // A minimum that is not configured becomes 0, which sets no lower limit when the window is
      // fitted.
      SizeRules rules{int(config.min_width.value_or(0)), int(config.min_height.value_or(0)), int(config.width),
                      int(config.height)};
      if (auto* native = window.native_window()) track(GTK_WINDOW(native), window.label(), rules);
    }
    return {};
  };
  plugin.on_exit = [](App&) {
    if (auto done = save_window_state(); !done) {
      framework_logger()->warn("could not save the window state: {}", done.error().message);
    }
  };
  return plugin;
}

}  // namespace framework::window_state
