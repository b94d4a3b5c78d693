/*
 * Builds the application object and drives its life on top of GApplication. AppBuilder gathers
 * plugins, commands and handlers, and build moves them into one shared App::Impl, runs the
 * plugins' init hooks, registers the application and creates the configured windows. run then
 * enters the main loop, where the command-line signal either starts the application once or hands
 * a second launch's arguments to its handler. App is a light handle on that Impl; its event and
 * exit methods reach the main thread through run_on_main. Building empties the builder, so one
 * builder serves one build.
 */
#include <gio/gio.h>
#include <sys/random.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/internal.hpp"
#include "framework/glib_ptr.hpp"
#include "framework/log.hpp"
#include "framework/main_thread.hpp"
#include "framework/paths.hpp"
#include "framework/callback_guard.hpp"
#include "linux/app_impl.hpp"

namespace framework {

namespace detail {

// Ends through abort, so atexit handlers and static destructors do not run.
[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

// Returns 64 hex digits made from 32 random bytes. getrandom may be interrupted or return fewer
// bytes than asked, so the loop runs until the buffer is full; a real failure ends the process
// instead of yielding a weaker key.
std::string random_key() {
  unsigned char bytes[32];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      die("could not read the system's random source");
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // High half first: the byte 0xA7 becomes "a7".
    key += hex[b >> 4];
    key += hex[b & 15];
  }
  return key;
}

std::vector<std::string> read_process_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  std::string current;
  for (char c : all) {
    // Each argument ends with a zero byte, so an empty argument shows up as two in a row and is
    // kept as an empty string.
    if (c == '\0') {
      args.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // Keeps a last argument that lacks its closing zero byte.
  if (!current.empty()) args.push_back(current);
  return args;
}

bool is_app_uri(std::string_view uri) {
  const std::string origin = std::string(app_scheme) + "://" + app_host;
  if (!uri.starts_with(origin)) return false;
  auto rest = uri.substr(origin.size());
  // The prefix alone is not enough: a longer host name that merely begins with app_host would
  // match too. The origin must end here or be followed by a path, query or fragment.
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

// Leading slashes are dropped first, so "/index.html", "index.html" and "" all give exactly one
// slash after the host.
std::string app_url(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return std::string(app_scheme) + "://" + app_host + "/" + std::string(path);
}

// Plugins see the event first, in the order they were added, and the application's own handler
// comes last.
void dispatch_window_event(App::Impl& app, const WindowEvent& event) {
  App handle = app.handle();
  for (auto& plugin : app.plugins)
    if (plugin.on_window_event) plugin.on_window_event(handle, event);
  if (app.window_event_handler) app.window_event_handler(handle, event);
}

}  // namespace detail

namespace {

// First launch: windows exist; run the plugins' setup hooks, then the application's setup.
void start(App::Impl& app) {
  if (app.started) return;
  // Set before the hooks run, so another command line cannot run the setup twice.
  app.started = true;
  // The hold keeps the main loop alive even while no window is open. It is not released here.
  g_application_hold(G_APPLICATION(app.gtk_app));
  App handle = app.handle();
  for (auto& plugin : app.plugins) {
    if (!plugin.setup) continue;
    if (auto result = plugin.setup(handle); !result) {
      framework_logger()->error("plugin {} failed to set up: {}", plugin.name, result.error().message);
      // std::exit follows directly, so the log is written out first.
      flush_logs();
      std::fprintf(stderr, "Failed to setup app: %s\n", result.error().message.c_str());
      std::exit(101);
    }
  }
  if (app.setup_handler) {
    if (auto result = app.setup_handler(handle); !result) {
      flush_logs();
      std::fprintf(stderr, "Failed to setup app: %s\n", result.error().message.c_str());
      std::exit(101);
    }
  }
}

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto& app = *static_cast<App::Impl*>(data);
  // A command line that is not remote comes from this very process and means its own start; a
  // remote one was handed over by a second launch.
  if (!g_application_command_line_get_is_remote(command_line)) {
    // A start that throws is a setup that failed: end the way a failed setup does, not by abort.
    if (!guarded("starting the application", false, [&] {
          start(app);
          return true;
        })) {
      flush_logs();
      std::fprintf(stderr, "Failed to setup app: an exception ended the start\n");
      std::exit(101);
    }
    return 0;
  }
  // A second launch's arguments are outside input: whatever they make a handler throw must not
  // end the running instance.
  guarded("handling a second launch", [&] {
    int argc = 0;
    // The array belongs to us and is freed with g_strfreev at the end of this block; the strings
    // are copied into args before that.
    std::unique_ptr<gchar*, decltype(&g_strfreev)> argv(g_application_command_line_get_arguments(command_line, &argc),
                                                        g_strfreev);
    std::vector<std::string> args(argv.get(), argv.get() + argc);
    // The directory is that of the second launch, not of this process, so relative paths in its
    // arguments need it. It may be null, which the handler sees as an empty string.
    const gchar* cwd = g_application_command_line_get_cwd(command_line);
    if (app.second_launch) {
      App handle = app.handle();
      app.second_launch(handle, args, cwd ? cwd : "");
    }
  });
  return 0;
}

}  // namespace

namespace detail {

// An instance that is starting owns its name on the bus before its main loop runs, and answers a
// second launch's handover only once that loop does. On a loaded machine that can take longer than
// the bus's 25 s: ask again rather than lose what the second launch carries (a link clicked while
// the first one starts), a bounded number of times.
constexpr int handover_attempts = 4;

Result<void> register_application(App::Impl& app) {
  // A repeated call is harmless and does not register again.
  if (app.registered) return ok();
  for (int attempt = 1;; ++attempt) {
    // Fresh for each attempt, because GLib expects an empty error on entry.
    g_error_ptr error;
    if (g_application_register(G_APPLICATION(app.gtk_app), nullptr, out(error))) break;
    // Only a timeout is worth asking again; another error is returned at once, and so is a timeout
    // on the fourth attempt.
    if (!g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || attempt == handover_attempts)
      return make_error(ErrorKind::registration, "could not register the application: " + message_of(error));
    framework_logger()->warn(
        "the running instance did not answer the handover in time (attempt {} of {}); asking again", attempt,
        handover_attempts);
  }
  app.registered = true;
  if (g_application_get_is_remote(G_APPLICATION(app.gtk_app))) {
    // Another instance runs: hand it our command line and end here, before any window exists.
    std::vector<char*> argv;
    // The pointers lead into app.arguments, so that vector must stay unchanged while
    // g_application_run uses them.
    for (auto& arg : app.arguments) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // In a remote instance this forwards the command line to the running one and returns its
    // status. The closing null is part of the array but not of the count, hence the minus one.
    int status = g_application_run(G_APPLICATION(app.gtk_app), static_cast<int>(argv.size() - 1), argv.data());
    flush_logs();
    std::exit(status);
  }
  return ok();
}

}  // namespace detail

// ---- App ----

App::App(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// self is a weak reference, so the Impl does not keep itself alive. It must be set before the
// first call, which is why both build functions assign it right after creating the Impl.
App App::Impl::handle() { return App(self.lock()); }

std::shared_ptr<Window::Impl> App::Impl::find_window(std::string_view label) const {
  for (auto& w : windows)
    if (w->config.label == label) return w;
  return nullptr;
}

detail::StateStore& App::states() const { return impl_->states; }
const Context& App::context() const { return impl_->context; }
Runtime& App::runtime() const { return *impl_->runtime; }

std::optional<Window> App::window(const std::string& label) const {
  if (auto w = impl_->find_window(label)) return Window(w);
  return std::nullopt;
}

std::vector<Window> App::windows() const {
  std::vector<Window> all;
  for (auto& w : impl_->windows) all.emplace_back(w);
  return all;
}

// The window is looked up on the calling thread and the event delivered on the main one. The
// captured pointer keeps the window object alive in between. Success means that the label was
// found, not that the event has arrived.
Result<void> App::emit_to(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload) {
  auto target = impl_->find_window(label);
  if (!target) return make_error(ErrorKind::not_found, "no window labelled " + label);
  run_on_main([target, event, payload] { detail::deliver_event(*target, event, payload); });
  return ok();
}

void App::emit_all(const std::string& event, const nlohmann::ordered_json& payload) {
  // A copy of the list, so the event goes to the windows that exist now, even if the list changes
  // before delivery.
  auto targets = impl_->windows;
  run_on_main([targets, event, payload] {
    for (auto& w : targets) detail::deliver_event(*w, event, payload);
  });
}

void App::exit(int code) {
  // Stored before the quit is requested, because run reads it once the loop has ended.
  impl_->exit_code = code;
  auto* gtk_app = impl_->gtk_app;
  // A detached application has no loop to quit; only the code is recorded.
  if (!gtk_app) return;
  run_on_main([gtk_app] { g_application_quit(G_APPLICATION(gtk_app)); });
}

// Does not return: after the loop ends, the plugins' on_exit hooks run, the logs are flushed and
// the process exits with the code set by exit.
void App::run() {
  auto& app = *impl_;
  if (!app.gtk_app) detail::die("an application built without display cannot run");
  std::vector<char*> argv;
  for (auto& arg : app.arguments) argv.push_back(arg.data());
  argv.push_back(nullptr);
  g_application_run(G_APPLICATION(app.gtk_app), static_cast<int>(argv.size() - 1), argv.data());
  App handle = app.handle();
  for (auto& plugin : app.plugins)
    if (plugin.on_exit) plugin.on_exit(handle);
  flush_logs();
  std::exit(app.exit_code.load());
}

// The pointer leads into the plugin vector and is valid only as long as that vector does not
// change. Null means no plugin of that name; core_plugins are not searched.
const Plugin* App::plugin(const std::string& name) const {
  for (auto& p : impl_->plugins)
    if (p.name == name) return &p;
  return nullptr;
}

std::string App::data_dir() const { return user_data_dir(impl_->context.identity.identifier).string(); }
std::string App::config_dir() const { return user_config_dir(impl_->context.identity.identifier).string(); }
std::string App::cache_dir() const { return user_cache_dir(impl_->context.identity.identifier).string(); }
std::string App::state_dir() const { return user_state_dir(impl_->context.identity.identifier).string(); }

// ---- AppBuilder ----

struct AppBuilder::Pending {
  std::vector<Plugin> plugins;
  std::map<std::string, AppCommand, std::less<>> commands;
  CommandHandler invoke_handler;
  PageLoadHandler page_load_handler;
  WindowEventHandler window_event_handler;
  SetupHandler setup_handler;
  std::string bridge_key;
  // Zero means that build picks a number from the processor count.
  std::size_t task_threads = 0, blocking_threads = 0;
};

AppBuilder::AppBuilder() : pending_(std::make_unique<Pending>()) {
  // The thread that constructs the builder becomes the main thread, so construct it on the thread
  // that will call run.
  detail::mark_main_thread();
  pending_->bridge_key = detail::random_key();
}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::plugin(Plugin plugin) {
  pending_->plugins.push_back(std::move(plugin));
  return *this;
}
AppBuilder& AppBuilder::commands(CommandTable table) {
  for (auto& command : table) {
    // Copied before the command is moved, as the name serves both as the key and in the message.
    std::string name = command.name;
    // A name may occur once across all tables given to this builder, not just within one; a repeat
    // ends the process.
    if (!pending_->commands.emplace(name, std::move(command)).second)
      detail::die("command '" + name + "' is in the command table twice");
  }
  return *this;
}
AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  pending_->invoke_handler = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::runtime_threads(std::size_t tasks, std::size_t blocking) {
  pending_->task_threads = tasks;
  pending_->blocking_threads = blocking;
  return *this;
}
AppBuilder& AppBuilder::on_page_load(PageLoadHandler handler) {
  pending_->page_load_handler = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::on_window_event(WindowEventHandler handler) {
  pending_->window_event_handler = std::move(handler);
  return *this;
}
AppBuilder& AppBuilder::setup(SetupHandler handler) {
  pending_->setup_handler = std::move(handler);
  return *this;
}

// Makes an App without GTK: no application object, no registration, no windows, and the plugins'
// init hooks are not run. The result lives only as long as its handles, since it is not put in the
// keep-alive list that build uses.
App AppBuilder::build_detached(Context context) {
  auto impl = std::make_shared<App::Impl>();
  impl->self = impl;
  impl->context = std::move(context);
  impl->plugins = std::move(pending_->plugins);
  impl->core_plugins = detail::core_plugins();
  impl->states = std::move(states_);
  impl->commands = std::move(pending_->commands);
  impl->invoke_handler = std::move(pending_->invoke_handler);
  impl->page_load_handler = std::move(pending_->page_load_handler);
  impl->window_event_handler = std::move(pending_->window_event_handler);
  impl->setup_handler = std::move(pending_->setup_handler);
  impl->bridge_key = std::move(pending_->bridge_key);
  impl->runtime = std::make_unique<Runtime>(2, 4);
  return App(impl);
}

Result<App> AppBuilder::build(Context context) {
  auto impl = std::make_shared<App::Impl>();
  auto& app = *impl;
  app.self = impl;
  app.context = std::move(context);
  app.plugins = std::move(pending_->plugins);
  app.core_plugins = detail::core_plugins();
  app.states = std::move(states_);
  app.commands = std::move(pending_->commands);
  app.invoke_handler = std::move(pending_->invoke_handler);
  app.page_load_handler = std::move(pending_->page_load_handler);
  app.window_event_handler = std::move(pending_->window_event_handler);
  app.setup_handler = std::move(pending_->setup_handler);
  app.bridge_key = std::move(pending_->bridge_key);
  app.arguments = detail::read_process_arguments();
  // hardware_concurrency may return 0 when it cannot tell, hence the minimum of two. With 8 cores
  // the defaults are 8 task and 32 blocking threads; with an unknown count they are 2 and 8.
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  app.runtime = std::make_unique<Runtime>(pending_->task_threads ? pending_->task_threads : cores,
                                          pending_->blocking_threads ? pending_->blocking_threads : 4 * cores);

  // The plugin's presence by name is the switch: without it the application is registered as
  // non-unique below, and each launch runs on its own.
  for (auto& plugin : app.plugins)
    if (plugin.name == "single-instance") app.single_instance = true;

  const auto& id = app.context.identity.identifier;
  if (!app.context.identity.binary_name.empty()) g_set_prgname(app.context.identity.binary_name.c_str());
  if (!app.context.identity.product_name.empty()) g_set_application_name(app.context.identity.product_name.c_str());
  if (!g_application_id_is_valid(id.c_str()))
    return make_error(ErrorKind::config, "invalid application identifier: " + id);
  auto flags =
      GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | (app.single_instance ? 0 : G_APPLICATION_NON_UNIQUE));
  app.gtk_app = gtk_application_new(id.c_str(), flags);
  // The signal holds a bare pointer to the Impl, so the Impl must outlive the GTK application; the
  // list below sees to that.
  g_signal_connect(app.gtk_app, "command-line", G_CALLBACK(on_command_line), &app);
  // The App handle is shared with callbacks for the whole process; keep one owner alive.
  static std::vector<std::shared_ptr<App::Impl>> keep_alive;
  keep_alive.push_back(impl);

  App handle(impl);
  for (auto& plugin : app.plugins) {
    if (!plugin.init) continue;
    // These hooks run before registration and before any window exists. A failure keeps its error
    // kind and gains the plugin's name.
    if (auto result = plugin.init(handle); !result)
      return make_error(result.error().kind, "plugin " + plugin.name + ": " + result.error().message);
  }
  // A second launch of a single-instance application ends inside this call, so its init hooks have
  // run by then, but no window is created.
  if (auto result = detail::register_application(app); !result) return std::move(result).error();

  detail::install_app_protocol(app);
  for (const auto& config : app.context.windows) {
    // Definitions with create set to false stay in the context and get no window here.
    if (!config.create) continue;
    auto window = detail::create_window(app, config);
    // The first window that fails ends the build with its error, and later definitions are not
    // tried.
    if (!window) return std::move(window).error();
    app.windows.push_back(*window);
  }
  detail::load_next_page(app);
  return handle;
}

}  // namespace framework
