// WebDriver automation, compiled into test builds only: it lets a local process drive the pages.
#include <glib-unix.h>

#include <csignal>
#include <cstdlib>

#include "framework/callback_guard.hpp"
#include "framework/log.hpp"
#include "linux/app_impl.hpp"

namespace framework::detail {

#ifdef FRAMEWORK_AUTOMATION

// Lets a WebDriver session drive the first window, and lets a signal start a script garbage
// collection for measurements. enable_automation returns at once unless WEBKIT_INSPECTOR_SERVER is
// set and not empty; past that it needs app.web_context to exist, since its handlers hang there.
// SIGUSR1 sends a message to the web processes, and their figures come back through on_collected
// into the log. Without FRAMEWORK_AUTOMATION the two entry points are stubs.
bool automation_requested() {
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");
  return server && *server;
}

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  // The session gets the view that is already open, not a new one; null tells WebKit that there is
  // none to give.
  if (app.windows.empty() || !app.windows.front()->view) return nullptr;
  return app.windows.front()->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app.context.identity.binary_name.c_str());
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK((guarded_callback<on_create_web_view, nullptr, "an automation web view">)), data);
  framework_logger()->info("automation session started");
}

// Memory benchmarks read the web processes after a collection, which the module loaded into them
// runs on this message; nothing a page can call asks for one.
gboolean on_collect_signal(gpointer data) {
  webkit_web_context_send_message_to_all_extensions(static_cast<App::Impl*>(data)->web_context,
                                                    webkit_user_message_new("framework.collect-garbage", nullptr));
  framework_logger()->info("script garbage collection asked for");
  // Keeps the source installed, so that each later signal asks for another collection.
  return G_SOURCE_CONTINUE;
}

gboolean on_collected(WebKitWebContext*, WebKitUserMessage* message, gpointer) {
  // FALSE leaves a message with another name to other handlers; TRUE marks this one as handled.
  if (g_strcmp0(webkit_user_message_get_name(message), "framework.collected-garbage") != 0) return FALSE;
  GVariant* figures = webkit_user_message_get_parameters(message);
  // g_variant_get_string may only be called on a string variant.
  if (figures && g_variant_is_of_type(figures, G_VARIANT_TYPE_STRING))
    framework_logger()->info("script heap after a collection: {}", g_variant_get_string(figures, nullptr));
  return TRUE;
}

}  // namespace

void enable_automation(App::Impl& app) {
  if (!automation_requested()) return;
  webkit_web_context_set_automation_allowed(app.web_context, TRUE);
  // WebKit needs this directory before anything is loaded in the context; set later it has no
  // effect.
  webkit_web_context_set_web_extensions_directory(app.web_context, FRAMEWORK_COLLECTOR_DIR);
  // GLib runs the callback from the main loop, not inside the signal handler, so it may log and
  // call WebKit.
  g_unix_signal_add(SIGUSR1, on_collect_signal, &app);
  g_signal_connect(app.web_context, "user-message-received",
                   G_CALLBACK((guarded_callback<on_collected, FALSE, "a web process's collection figures">)), nullptr);
  g_signal_connect(app.web_context, "automation-started",
                   G_CALLBACK((guarded_callback<on_automation_started, 0, "an automation session">)), &app);
}

#else

bool automation_requested() { return false; }
void enable_automation(App::Impl&) {}

#endif

}  // namespace framework::detail
