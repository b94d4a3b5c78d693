/*
 * Builds each application window as a GTK window holding one WebKit view, and turns toolkit
 * signals into window events, page-load notices and navigation decisions. The callbacks share one
 * Window::Impl per window, whose window and view pointers become null on destruction; later calls
 * test them. Creating a window loads no page: pages start one at a time, each finished load
 * leading to the next, unless show() asks for one earlier. The public handle sends its changes to
 * the main thread, while its getters read the shared state directly.
 */
#include <X11/extensions/XInput2.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "framework/glib_ptr.hpp"
#include "framework/callback_guard.hpp"
#include "framework/log.hpp"
#include "framework/main_thread.hpp"
#include "linux/app_impl.hpp"

namespace framework {

// ---- the GTK window ----

namespace {

WindowEvent make_event(Window::Impl& w, WindowEventKind kind) {
  WindowEvent event;
  event.label = w.config.label;
  event.kind = kind;
  return event;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // TRUE tells GTK that the request was handled, which keeps the window; FALSE lets GTK destroy
  // it, which leads to on_destroy.
  auto& w = *static_cast<Window::Impl*>(data);
  bool prevented = false;
  WindowEvent event = make_event(w, WindowEventKind::close_requested);
  // Points at a local variable, so a handler can prevent the close only while the dispatch below
  // is running.
  event.prevent_ = &prevented;
  detail::dispatch_window_event(*w.app, event);
  return prevented ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  // Cleared before the event goes out, so a handler that uses the window's methods already finds
  // it gone. The Impl itself lives on for as long as someone holds it.
  w.window = nullptr;
  w.view = nullptr;
  detail::dispatch_window_event(*w.app, make_event(w, WindowEventKind::destroyed));
}

void set_focused(Window::Impl& w, bool focused) {
  // Several raw notices can describe one change; only a real flip gets past this line, so focused
  // and blurred events alternate.
  if (w.focused == focused) return;
  w.focused = focused;
  detail::dispatch_window_event(*w.app, make_event(w, focused ? WindowEventKind::focused : WindowEventKind::blurred));
}

// Only where the X events are not read directly (another display system).
gboolean on_focus(GtkWidget*, GdkEventFocus* focus, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  // Once on_realize has installed the X filter, that filter alone decides about focus, and this
  // signal is ignored.
  if (!w.x11_focus) set_focused(w, focus->in != 0);
  return FALSE;
}

// The toolkit reports a keyboard grab as a focus loss, and every system-wide key grabs the
// keyboard for as long as it is held. Here focus follows the X server's input focus instead, so a
// window loses focus only when another window takes it.
struct FocusChange {
  bool in;
  int mode;
  int detail;
};

void apply_focus_change(Window::Impl& w, const FocusChange& change) {
  // Grab and ungrab notices are dropped, but NotifyWhileGrabbed is a real focus move that happens
  // during a grab. Holding a system-wide key gives a FocusOut with NotifyGrab, which ends here;
  // switching to another window gives NotifyNormal, which goes on.
  if (change.mode != NotifyNormal && change.mode != NotifyWhileGrabbed) return;
  // Pointer details concern the window under the pointer, not the focus; a move into a child of
  // this window keeps the focus inside it.
  if (change.detail == NotifyPointer || change.detail == NotifyPointerRoot || change.detail == NotifyDetailNone) return;
  // Only the loss is dropped: a FocusIn with NotifyInferior means that the focus came back from a
  // child, so the window does hold it.
  if (!change.in && change.detail == NotifyInferior) return;
  set_focused(w, change.in);
}

// The server assigns extension opcodes at run time, so the number has to be asked for. The result
// -1 stands for a missing extension and equals no event's opcode.
int input_extension_opcode(Display* display) {
  int opcode = -1, first_event = 0, first_error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &first_event, &first_error)) return -1;
  return opcode;
}

// Handles both the core focus events and those of the input extension, and brings them into one
// form for apply_focus_change. It returns GDK_FILTER_CONTINUE on every path, so GTK still
// processes the event.
GdkFilterReturn on_x_event(GdkXEvent* raw, GdkEvent*, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  const auto* event = static_cast<const XEvent*>(raw);
  if (event->type == FocusIn || event->type == FocusOut) {
    apply_focus_change(w, {event->type == FocusIn, event->xfocus.mode, event->xfocus.detail});
  } else if (event->type == GenericEvent) {
    // The toolkit selects the input extension's focus events and has fetched their data already.
    const XGenericEventCookie& cookie = event->xcookie;
    // Asked once, on the first generic event, and kept for the rest of the process.
    static const int opcode = input_extension_opcode(cookie.display);
    if (cookie.extension != opcode || !cookie.data) return GDK_FILTER_CONTINUE;
    if (cookie.evtype != XI_FocusIn && cookie.evtype != XI_FocusOut) return GDK_FILTER_CONTINUE;
    // The extension uses one structure for focus in and focus out, so this cast fits both; evtype
    // tells them apart.
    const auto* focus = static_cast<const XIFocusInEvent*>(cookie.data);
    // The extension's own grab modes (passive grabs such as a system-wide key) count as grabs too.
    int mode = focus->mode == XINotifyPassiveGrab     ? NotifyGrab
               : focus->mode == XINotifyPassiveUngrab ? NotifyUngrab
                                                      : focus->mode;
    // Apart from the two passive modes mapped above, the extension's mode and detail values have
    // the same numbers as the core ones, so they can be compared with the Notify constants.
    apply_focus_change(w, {cookie.evtype == XI_FocusIn, mode, focus->detail});
  }
  return GDK_FILTER_CONTINUE;
}

// Added and removed as one function, so both name the same guarded twin.
constexpr auto guarded_x_event = guarded_callback<on_x_event, GDK_FILTER_CONTINUE, "a focus event">;

// GTK sends this signal for moves and resizes alike, so the last geometry seen is kept per window
// and compared to find out which of the two happened, if either.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  static thread_local std::map<Window::Impl*, std::pair<Position, Size>> last;
  Position position;
  Size size;
  // Asked from the GtkWindow rather than taken from the event, so the reported values agree with
  // outer_position() and inner_size(), which make the same calls.
  gtk_window_get_position(GTK_WINDOW(widget), &position.x, &position.y);
  gtk_window_get_size(GTK_WINDOW(widget), &size.width, &size.height);
  // The starting values match no real geometry, so a window without an entry reports both a move
  // and a resize on its first event.
  auto [it, fresh] = last.try_emplace(&w, Position{INT32_MIN, INT32_MIN}, Size{-1, -1});
  if (it->second.first.x != position.x || it->second.first.y != position.y) {
    WindowEvent event = make_event(w, WindowEventKind::moved);
    event.position = position;
    detail::dispatch_window_event(*w.app, event);
  }
  if (it->second.second.width != size.width || it->second.second.height != size.height) {
    WindowEvent event = make_event(w, WindowEventKind::resized);
    event.size = size;
    detail::dispatch_window_event(*w.app, event);
  }
  it->second = {position, size};
  return FALSE;
}

gboolean on_state(GtkWidget*, GdkEventWindowState* state, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  // Stored before the dispatch, so a handler that calls is_maximized() or is_fullscreen() gets the
  // new state.
  w.state = state->new_window_state;
  constexpr auto watched =
      GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN);
  // The signal also fires for other bits, such as focus or tiling. Those update w.state but send
  // no event.
  if (state->changed_mask & watched)
    detail::dispatch_window_event(*w.app, make_event(w, WindowEventKind::state_changed));
  return FALSE;
}

void on_realize(GtkWidget* widget, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  // GTK's own realize handler runs before this one, so the platform window exists here.
  GdkWindow* platform = gtk_widget_get_window(widget);
  if (GDK_IS_X11_WINDOW(platform)) {
    gdk_window_add_filter(platform, guarded_x_event, &w);
    w.x11_focus = true;
  }
  // GDK_FUNC_ALL plus a flag means "all but that one".
  int removed = 0;
  // With maximizable and closable both false, the mask becomes GDK_FUNC_ALL | GDK_FUNC_MAXIMIZE |
  // GDK_FUNC_CLOSE: everything but those two.
  if (!w.config.maximizable) removed |= GDK_FUNC_MAXIMIZE;
  if (!w.config.minimizable) removed |= GDK_FUNC_MINIMIZE;
  if (!w.config.closable) removed |= GDK_FUNC_CLOSE;
  if (!w.config.resizable) removed |= GDK_FUNC_RESIZE;
  if (removed) gdk_window_set_functions(platform, GdkWMFunction(GDK_FUNC_ALL | removed));
}

void on_unrealize(GtkWidget* widget, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  // GTK's own unrealize handler runs after this one, so the platform window is still there.
  // Removal works only with the same function and data pointer that were added.
  if (w.x11_focus) gdk_window_remove_filter(gtk_widget_get_window(widget), guarded_x_event, &w);
  w.x11_focus = false;
}

gboolean load_next_when_idle(gpointer data) {
  guarded("the next window's page load", [&] { detail::load_next_page(*static_cast<App::Impl*>(data)); });
  return G_SOURCE_REMOVE;
}

// Low priority: the loaded page's own requests to the app protocol, queued at default priority,
// are served first.
void queue_next_load(App::Impl& app) { g_idle_add_full(G_PRIORITY_LOW, load_next_when_idle, &app, nullptr); }

// Runs once per arming: "draw" fires for every frame, so the handler disconnects itself. Setting
// the id to 0 lets load_next_after_paint arm it again after a later load.
gboolean on_first_paint(GtkWidget*, cairo_t*, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  if (w.first_paint_handler) g_signal_handler_disconnect(w.view, w.first_paint_handler);
  w.first_paint_handler = 0;
  // Queued rather than called, so the next load does not start in the middle of painting this
  // window.
  queue_next_load(*w.app);
  return FALSE;
}

// The next window's page waits until this one's has painted, so a hidden window's page does not
// compete with the one the user is looking at. A window that is not on screen paints nothing, so
// the next page starts at once.
void load_next_after_paint(Window::Impl& w) {
  const auto& windows = w.app->windows;
  if (w.first_paint_handler ||
      std::none_of(windows.begin(), windows.end(), [](const auto& other) { return !other->page_requested; }))
    return;
  if (!gtk_widget_get_mapped(GTK_WIDGET(w.window))) {
    detail::load_next_page(*w.app);
    return;
  }
  // Connected after the view's own drawing, so the page has been painted by the time
  // on_first_paint runs.
  w.first_paint_handler = g_signal_connect_after(
      w.view, "draw", G_CALLBACK((guarded_callback<on_first_paint, FALSE, "a window's first paint">)), &w);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent load, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  PageLoad page;
  if (load == WEBKIT_LOAD_STARTED)
    page.event = PageLoadEvent::started;
  else if (load == WEBKIT_LOAD_FINISHED)
    page.event = PageLoadEvent::finished;
  else
    return;
  // Done before the plugins and the page-load handler hear of the new page.
  if (page.event == PageLoadEvent::started) w.listeners.clear();  // a new page listens afresh
  if (page.event == PageLoadEvent::finished) load_next_after_paint(w);
  const gchar* uri = webkit_web_view_get_uri(view);
  page.url = uri ? uri : "";
  detail::notify_page_load(w, page);
}

// These schemes may be handed to the system's default application. Any other, such as file:, ends
// in a refusal.
bool opens_outside(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:") ||
         uri.starts_with("tel:");
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  // Response decisions are objects of another class, so the cast below would not fit them. FALSE
  // leaves them to WebKit.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string uri = raw ? raw : "";
  // Only navigation within the view may proceed. A request for a new window is ignored even for an
  // app address, because that address is not one that opens_outside accepts.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      (detail::is_app_uri(uri) || uri == "about:blank" || uri == "about:srcdoc"))
    return FALSE;  // WebKit's default: go ahead
  webkit_policy_decision_ignore(decision);
  // A click on an https link opens the browser; a script that sends the page to the same address
  // without a click is refused and logged.
  if (webkit_navigation_action_is_user_gesture(action) && opens_outside(uri)) {
    // A link the user clicked: the system's browser or mail client opens it instead.
    g_error_ptr error;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, out(error)))
      framework_logger()->warn("could not open a link outside the app: {}", message_of(error));
  } else {
    framework_logger()->warn("window {}: refused a navigation away from the app", w.config.label);
  }
  return TRUE;
}

// A decision the check could not finish is refused, never left to WebKit's default (go ahead).
gboolean decide_policy_or_refuse(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
  try {
    return on_decide_policy(view, decision, type, data);
  } catch (...) {
    webkit_policy_decision_ignore(decision);
    throw;
  }
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& w = *static_cast<Window::Impl*>(data);
  framework_logger()->error("window {}: the web process ended ({}); reloading", w.config.label,
                            reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory");
  webkit_web_view_reload(view);
}

g_object_ptr<GdkPixbuf> icon_pixbuf(const WindowIcon& icon) {
  // g_bytes_new copies the pixels and the pixbuf keeps its own reference to the copy, so the icon
  // need not outlive this call.
  g_bytes_ptr bytes(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  // Rows are packed without padding: an icon 16 pixels wide has a stride of 64 bytes. rgba must
  // hold width * height * 4 bytes.
  return g_object_ptr<GdkPixbuf>(
      gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4));
}

}  // namespace

namespace detail {

// Plugins hear of the load first, in their stored order, then the application's own handler.
void notify_page_load(Window::Impl& w, const PageLoad& page) {
  App handle = w.app->handle();
  for (auto& plugin : w.app->plugins)
    if (plugin.on_page_load) plugin.on_page_load(handle, w.config.label, page);
  if (w.app->page_load_handler) {
    Window window(w.app->find_window(w.config.label));
    w.app->page_load_handler(handle, window, page);
  }
}

// Windows load their first page one after the other, in definition order, so the first window
// (normally the one shown at start) does not share the machine with the others' page loads.
void load_first_page(Window::Impl& w) {
  // The flag allows one request per window, so show() and load_next_page can both call this
  // without loading the page twice. A destroyed window has no view and is passed over.
  if (w.page_requested || !w.view) return;
  w.page_requested = true;
  webkit_web_view_load_uri(w.view, app_url(w.config.url).c_str());
}

// Starts at most one page per call. The load-changed signal of that page leads to the next call,
// which forms the chain.
void load_next_page(App::Impl& app) {
  for (auto& w : app.windows) {
    if (w->page_requested || !w->view) continue;
    load_first_page(*w);
    return;
  }
}

// Returns a window whose page has not been requested. This function only reads app.windows, so the
// first view made, when that list is empty, gets the web context directly and later ones are
// related to it.
Result<std::shared_ptr<Window::Impl>> create_window(App::Impl& app, const WindowConfig& config) {
  auto w = std::make_shared<Window::Impl>();
  w->app = &app;
  w->config = config;

  GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  w->window = GTK_WINDOW(widget);
  gtk_application_add_window(app.gtk_app, w->window);
  gtk_window_set_title(w->window, config.title.c_str());
  gtk_window_set_default_size(w->window, int(config.width), int(config.height));
  GdkGeometry geometry{};
  int hints = 0;
  // One limit is enough to set the hint; the missing one gets a neutral value. A max_width of 800
  // alone gives 800 by G_MAXSHORT, which leaves the height practically unlimited.
  if (config.min_width || config.min_height) {
    geometry.min_width = int(config.min_width.value_or(0));
    geometry.min_height = int(config.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = int(config.max_width.value_or(G_MAXSHORT));
    geometry.max_height = int(config.max_height.value_or(G_MAXSHORT));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(w->window, nullptr, &geometry, GdkWindowHints(hints));
  gtk_window_set_resizable(w->window, config.resizable);
  gtk_window_set_decorated(w->window, config.decorations);
  gtk_window_set_deletable(w->window, config.closable);
  gtk_window_set_keep_above(w->window, config.always_on_top);
  gtk_window_set_keep_below(w->window, config.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(w->window, config.skip_taskbar);
  gtk_window_set_skip_pager_hint(w->window, config.skip_taskbar);
  gtk_window_set_accept_focus(w->window, config.focusable);
  gtk_window_set_focus_on_map(w->window, config.focus);
  if (config.visible_on_all_workspaces) gtk_window_stick(w->window);
  // A position counts only when both coordinates are given; with x alone, the window falls through
  // to centering.
  if (config.x && config.y)
    gtk_window_move(w->window, int(*config.x), int(*config.y));
  else if (config.center)
    gtk_window_set_position(w->window, GTK_WIN_POS_CENTER);
  // The window is not on screen yet; GTK remembers both requests and applies them when it is
  // mapped.
  if (config.maximized) gtk_window_maximize(w->window);
  if (config.fullscreen) gtk_window_fullscreen(w->window);
  if (app.context.default_window_icon) {
    if (auto pixbuf = icon_pixbuf(*app.context.default_window_icon)) gtk_window_set_icon(w->window, pixbuf.get());
  }

  // The content manager can be given to a view only at construction, so it is made first, and the
  // bridge is installed in it before any page can load.
  w->content = webkit_user_content_manager_new();
  install_bridge(app, *w);
  // Later windows share the first one's web process: one fewer process for every extra window.
  WebKitWebView* related = app.windows.empty() ? nullptr : app.windows.front()->view;
  w->view =
      related
          ? WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                         w->content, "is-controlled-by-automation", automation_requested(), nullptr))
          : WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.web_context, "user-content-manager",
                                         w->content, "is-controlled-by-automation", automation_requested(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(w->view);
  // Developer tools let anyone at the keyboard run script in the app's origin, so a window
  // definition can ask for them only in builds that allow them.
#ifdef FRAMEWORK_DEVTOOLS
  webkit_settings_set_enable_developer_extras(settings, config.devtools);
#else
  webkit_settings_set_enable_developer_extras(settings, FALSE);
#endif
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (config.user_agent) webkit_settings_set_user_agent(settings, config.user_agent->c_str());
  // GTK shrinks a window that cannot be resized to what its content asks for and ignores the
  // default size, so the view has to ask for the configured size itself.
  if (!config.resizable) gtk_widget_set_size_request(GTK_WIDGET(w->view), int(config.width), int(config.height));
  gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(w->view));
  // Showing a window does not show its children, so the view needs its own call.
  gtk_widget_show(GTK_WIDGET(w->view));

  // The callbacks get a plain pointer and hold no reference, so the Impl must be kept alive until
  // the widget is destroyed. They are connected before the widget is shown or realized below;
  // otherwise on_realize would miss its signal, and neither the focus filter nor the window
  // functions would be set.
  auto* raw = w.get();
  g_signal_connect(widget, "delete-event", G_CALLBACK((guarded_callback<on_delete, TRUE, "a window's close request">)),
                   raw);
  g_signal_connect(widget, "destroy", G_CALLBACK((guarded_callback<on_destroy, 0, "a window's end">)), raw);
  g_signal_connect(widget, "focus-in-event", G_CALLBACK((guarded_callback<on_focus, FALSE, "a focus change">)), raw);
  g_signal_connect(widget, "focus-out-event", G_CALLBACK((guarded_callback<on_focus, FALSE, "a focus change">)), raw);
  g_signal_connect(widget, "configure-event",
                   G_CALLBACK((guarded_callback<on_configure, FALSE, "a window's move or resize">)), raw);
  g_signal_connect(widget, "window-state-event",
                   G_CALLBACK((guarded_callback<on_state, FALSE, "a window state change">)), raw);
  g_signal_connect(widget, "realize", G_CALLBACK((guarded_callback<on_realize, 0, "a window's realize">)), raw);
  g_signal_connect(widget, "unrealize", G_CALLBACK((guarded_callback<on_unrealize, 0, "a window's unrealize">)), raw);
  g_signal_connect(w->view, "load-changed", G_CALLBACK((guarded_callback<on_load_changed, 0, "a page load">)), raw);
  g_signal_connect(w->view, "decide-policy",
                   G_CALLBACK((guarded_callback<decide_policy_or_refuse, TRUE, "a navigation decision">)), raw);
  g_signal_connect(w->view, "web-process-terminated",
                   G_CALLBACK((guarded_callback<on_web_process_terminated, 0, "a web process's end">)), raw);

  // A hidden window still gets its platform window now, so it exists for the desktop before it
  // is first shown.
  if (config.visible)
    gtk_widget_show(widget);
  else
    gtk_widget_realize(widget);
  return w;
}

}  // namespace detail

// ---- Window handle ----

Window::Window(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

const std::string& Window::label() const { return impl_->config.label; }
const WindowConfig& Window::config() const { return impl_->config; }

namespace {
// The task holds its own shared_ptr, so the Impl survives even if the handle is dropped first. The
// window is tested when the work runs, not when the method is called, so work on a destroyed
// window does nothing. The callable is invoked as const, so it cannot be a mutable lambda.
template <typename F>
void on_window(const std::shared_ptr<Window::Impl>& impl, F&& work) {
  run_on_main([impl, work = std::forward<F>(work)] {
    if (impl->window) work(*impl);
  });
}
}  // namespace

void Window::show() {
  on_window(impl_, [](Impl& w) {
    // A window shown before its turn loads its page now rather than wait for the others'.
    detail::load_first_page(w);
    gtk_widget_show(GTK_WIDGET(w.window));
  });
}
void Window::hide() {
  on_window(impl_, [](Impl& w) { gtk_widget_hide(GTK_WIDGET(w.window)); });
}
void Window::set_focus() {
  on_window(impl_, [](Impl& w) {
    gtk_window_present_with_time(w.window, GDK_CURRENT_TIME);
    // Presenting activates the window; this also puts the keyboard focus in the page, so typing
    // reaches it.
    if (w.view) gtk_widget_grab_focus(GTK_WIDGET(w.view));
  });
}
void Window::unminimize() {
  on_window(impl_, [](Impl& w) { gtk_window_deiconify(w.window); });
}
void Window::minimize() {
  on_window(impl_, [](Impl& w) { gtk_window_iconify(w.window); });
}
void Window::maximize() {
  on_window(impl_, [](Impl& w) { gtk_window_maximize(w.window); });
}
void Window::unmaximize() {
  on_window(impl_, [](Impl& w) { gtk_window_unmaximize(w.window); });
}
void Window::set_fullscreen(bool on) {
  on_window(impl_, [on](Impl& w) { on ? gtk_window_fullscreen(w.window) : gtk_window_unfullscreen(w.window); });
}
void Window::center() {
  on_window(impl_, [](Impl& w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkMonitor* monitor = nullptr;
    // Prefers the monitor the window is on, which needs a platform window, then the primary one,
    // then the first. A display may have no primary monitor, hence the third try.
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window)))
      monitor = gdk_display_get_monitor_at_window(display, gdk);
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    int width = 0, height = 0;
    gtk_window_get_size(w.window, &width, &height);
    // The work area leaves out panels and may not start at 0. With an area of 1920 by 1050 at (0,
    // 30) and a window of 800 by 600, the window goes to (560, 255).
    gtk_window_move(w.window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  });
}
void Window::set_position(Position p) {
  on_window(impl_, [p](Impl& w) { gtk_window_move(w.window, p.x, p.y); });
}
void Window::set_size(Size s) {
  on_window(impl_, [s](Impl& w) { gtk_window_resize(w.window, s.width, s.height); });
}
// Takes the same path as the user's close button: GTK delivers the event to on_delete and destroys
// the window unless a handler prevented it.
void Window::close() {
  on_window(impl_, [](Impl& w) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (gdk) {
      GdkEvent* event = gdk_event_new(GDK_DELETE);
      // gdk_event_free drops a reference to the window, so the event needs one of its own.
      event->any.window = GDK_WINDOW(g_object_ref(gdk));
      event->any.send_event = TRUE;
      gtk_main_do_event(event);
      gdk_event_free(event);
    } else {
      // Without a platform window there is nothing to address the event to, so the request is
      // dispatched by hand and its answer obeyed here.
      bool prevented = false;
      WindowEvent e;
      e.label = w.config.label;
      e.kind = WindowEventKind::close_requested;
      e.prevent_ = &prevented;
      detail::dispatch_window_event(*w.app, e);
      if (!prevented) gtk_widget_destroy(GTK_WIDGET(w.window));
    }
  });
}
void Window::start_dragging() {
  on_window(impl_, [](Impl& w) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // Button 1 is the primary button, and the coordinates are relative to the root window, as
    // gdk_device_get_position returns them.
    gtk_window_begin_move_drag(w.window, 1, x, y, GDK_CURRENT_TIME);
  });
}
void Window::toggle_maximize() {
  on_window(impl_, [](Impl& w) {
    // Goes by the state last reported to on_state, which follows what the window manager did
    // rather than what was asked for.
    if (w.state & GDK_WINDOW_STATE_MAXIMIZED)
      gtk_window_unmaximize(w.window);
    else
      gtk_window_maximize(w.window);
  });
}
void Window::reload() {
  on_window(impl_, [](Impl& w) {
    if (w.view) webkit_web_view_reload(w.view);
  });
}
// No callback is passed, so neither the script's result nor an error in it comes back to the
// caller.
void Window::eval(std::string script) {
  on_window(impl_, [script = std::move(script)](Impl& w) {
    if (w.view)
      webkit_web_view_evaluate_javascript(w.view, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                          nullptr, nullptr);
  });
}

// Unlike the methods above, the getters run at once on the calling thread. GTK may be used only
// from the main thread, so they have to be called there.
bool Window::is_visible() const { return impl_->window && gtk_widget_get_visible(GTK_WIDGET(impl_->window)); }
// This and the next two read the bits stored by on_state, so a request to minimize shows up only
// after the window manager has acted on it.
bool Window::is_minimized() const { return impl_->state & GDK_WINDOW_STATE_ICONIFIED; }
bool Window::is_maximized() const { return impl_->state & GDK_WINDOW_STATE_MAXIMIZED; }
bool Window::is_fullscreen() const { return impl_->state & GDK_WINDOW_STATE_FULLSCREEN; }
bool Window::is_focused() const { return impl_->window && impl_->focused; }
bool Window::is_decorated() const { return impl_->window && gtk_window_get_decorated(impl_->window); }
bool Window::is_resizable() const { return impl_->window && gtk_window_get_resizable(impl_->window); }
// Without a window, this and inner_size() return a default-constructed value.
Position Window::outer_position() const {
  Position p;
  if (impl_->window) gtk_window_get_position(impl_->window, &p.x, &p.y);
  return p;
}
Size Window::inner_size() const {
  Size s;
  if (impl_->window) gtk_window_get_size(impl_->window, &s.width, &s.height);
  return s;
}
// The frame extents include the borders and title bar drawn by the window manager. Before the
// platform window exists, the result is the inner size.
Size Window::outer_size() const {
  Size s = inner_size();
  if (impl_->window) {
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(impl_->window))) {
      GdkRectangle frame;
      gdk_window_get_frame_extents(gdk, &frame);
      s = {frame.width, frame.height};
    }
  }
  return s;
}
double Window::scale_factor() const {
  // GTK's factor is an integer, so the result is a whole number such as 1.0 or 2.0.
  return impl_->window ? gtk_widget_get_scale_factor(GTK_WIDGET(impl_->window)) : 1.0;
}
std::string Window::title() const {
  // GTK returns null for a window without a title, and a std::string must not be built from null.
  const gchar* t = impl_->window ? gtk_window_get_title(impl_->window) : nullptr;
  return t ? t : "";
}
std::string Window::url() const {
  const gchar* u = impl_->view ? webkit_web_view_get_uri(impl_->view) : nullptr;
  return u ? u : "";
}
// A GtkWindow pointer that the caller does not own; null once the window is destroyed.
void* Window::native_window() const { return impl_->window; }

}  // namespace framework
