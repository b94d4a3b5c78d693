#pragma once
// The GTK/WebKitGTK backend behind App and Window. Internal to the framework.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app.hpp"
#include "framework/single_instance.hpp"

namespace framework {

struct Window::Impl {
  App::Impl* app = nullptr;
  WindowConfig config;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::map<std::string, int, std::less<>> listeners;  // event name -> listening handlers of the page
  bool focused = false;
  bool x11_focus = false;          // focus is read from the X events, not the toolkit's signals
  bool page_requested = false;     // its first page load has been started
  gulong first_paint_handler = 0;  // waiting for the first frame after its first page load
  std::string document;            // the document the view shows, as its bridge named itself
  GdkWindowState state = GdkWindowState(0);
};

struct App::Impl {
  Context context;
  std::vector<Plugin> plugins;       // the application's, in registration order
  std::vector<Plugin> core_plugins;  // the framework's own commands (event, app, window)
  detail::StateStore states;
  std::map<std::string, AppCommand, std::less<>> commands;
  CommandHandler invoke_handler;
  PageLoadHandler page_load_handler;
  WindowEventHandler window_event_handler;
  SetupHandler setup_handler;

  std::string bridge_key;
  std::unique_ptr<Runtime> runtime;
  GtkApplication* gtk_app = nullptr;
  WebKitWebContext* web_context = nullptr;
  std::vector<std::shared_ptr<Window::Impl>> windows;
  std::vector<std::string> arguments;  // this process's command line

  bool single_instance = false;
  SecondLaunchHandler second_launch;
  bool registered = false;
  bool started = false;
  std::atomic<int> exit_code{0};
  std::weak_ptr<Impl> self;

  App handle();
  std::shared_ptr<Window::Impl> find_window(std::string_view label) const;
};

namespace detail {

// Registers the application on the session bus; in a second process of a unique
// application this hands the command line to the running instance and ends the process.
Result<void> register_application(App::Impl& app);

// Platform pieces, each in its own file.
void install_app_protocol(App::Impl& app);
Result<std::shared_ptr<Window::Impl>> create_window(App::Impl& app, const WindowConfig& config);
void install_bridge(App::Impl& app, Window::Impl& window);
void deliver_event(Window::Impl& window, const std::string& event, const nlohmann::ordered_json& payload);
std::vector<Plugin> core_plugins();
void enable_automation(App::Impl& app);
// Lets the web context accept each of the context's trusted certificates for its host; one that
// cannot be read is logged and nothing is trusted for its host.
void trust_certificates(App::Impl& app);
bool automation_requested();

// Helpers shared by the platform files.
bool is_app_uri(std::string_view uri);
std::string app_url(std::string_view path);
std::string random_key();
std::vector<std::string> read_process_arguments();
void dispatch_window_event(App::Impl& app, const WindowEvent& event);
// Hands a page-load event to the plugins and the application.
void notify_page_load(Window::Impl& window, const PageLoad& load);
// Starts the first page load of the next window that has none yet.
void load_next_page(App::Impl& app);
// Starts this window's first page load, unless it has been started.
void load_first_page(Window::Impl& window);

}  // namespace detail
}  // namespace framework
