// WebDriver automation, compiled into test builds only: it lets a local process drive the pages.
#include <cstdlib>

#include "framework/callback_guard.hpp"
#include "framework/log.hpp"
#include "linux/app_impl.hpp"

namespace framework::detail {

#ifdef FRAMEWORK_AUTOMATION

bool automation_requested() {
  const char* server = std::getenv("WEBKIT_INSPECTOR_SERVER");
  return server && *server;
}

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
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

}  // namespace

void enable_automation(App::Impl& app) {
  if (!automation_requested()) return;
  webkit_web_context_set_automation_allowed(app.web_context, TRUE);
  g_signal_connect(app.web_context, "automation-started",
                   G_CALLBACK((guarded_callback<on_automation_started, 0, "an automation session">)), &app);
}

#else

bool automation_requested() { return false; }
void enable_automation(App::Impl&) {}

#endif

}  // namespace framework::detail
