#pragma once
// The application: built once from plugins, managed state, handlers and a Context, then run.
//
//   auto app = framework::AppBuilder()
//                  .plugin(framework::single_instance_plugin(on_second_launch))
//                  .manage(MyState{})
//                  .commands(my_commands())
//                  .setup(setup)
//                  .build(std::move(context));
//   app->run();
//
// Pages are served from the app origin (app_scheme "://" app_host) out of the context's asset
// table. A page reaches the application only through the bridge the framework injects as the
// global marker object `window.__FW_INTERNALS__` (invoke, listen).
#include <nlohmann/json.hpp>

#include <any>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "framework/context.hpp"
#include "framework/invoke.hpp"
#include "framework/plugin.hpp"
#include "framework/result.hpp"
#include "framework/runtime.hpp"
#include "framework/window.hpp"

namespace framework {

inline constexpr char app_scheme[] = "app";
inline constexpr char app_host[] = "localhost";
inline constexpr char bridge_global[] = "__FW_INTERNALS__";

using PageLoadHandler = std::function<void(App&, Window&, const PageLoad&)>;
using WindowEventHandler = std::function<void(App&, const WindowEvent&)>;
using SetupHandler = std::function<Result<void>(App&)>;

namespace detail {
struct ImplAccess;

[[noreturn]] void die(const std::string& message);

// One value per type. Values never move or go away once stored, so references stay valid.
class StateStore {
 public:
  StateStore() = default;
  StateStore(StateStore&& other) noexcept : values_(std::move(other.values_)) {}
  StateStore& operator=(StateStore&& other) noexcept {
    values_ = std::move(other.values_);
    return *this;
  }

  void* find(std::type_index type) const {
    std::shared_lock lock(mutex_);
    auto it = values_.find(type);
    return it == values_.end() ? nullptr : it->second.get();
  }
  // A second value of one type is a programming error that ends the process.
  void insert(std::type_index type, std::shared_ptr<void> value, const char* type_name) {
    std::unique_lock lock(mutex_);
    if (!values_.emplace(type, std::move(value)).second)
      die(std::string("state for type '") + type_name + "' is already managed");
  }

 private:
  mutable std::shared_mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};
}  // namespace detail

class App {
 public:
  struct Impl;
  explicit App(std::shared_ptr<Impl> impl);

  // The one managed value of type T. Asking for a type never managed is a programming error
  // that ends the process. Safe from any thread (the store is fixed once built).
  template <typename T>
  T& state() const {
    if (T* found = try_state<T>()) return *found;
    detail::die(std::string("state not managed: ") + typeid(T).name());
  }
  template <typename T>
  T* try_state() const {
    return static_cast<T*>(states().find(std::type_index(typeid(T))));
  }

  // Adds a managed value while the application runs (e.g. from setup); the same rule holds:
  // a second value of one type ends the process.
  template <typename T>
  void manage(T value) const {
    states().insert(std::type_index(typeid(T)), std::make_shared<T>(std::move(value)), typeid(T).name());
  }
  template <typename T, typename... Args>
  void manage_new(Args&&... args) const {
    states().insert(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Args>(args)...), typeid(T).name());
  }

  const Context& context() const;
  Runtime& runtime() const;

  // The window with this label; none when there is no such window.
  std::optional<Window> window(const std::string& label) const;
  std::vector<Window> windows() const;

  // Delivers an event to the listeners of one window's page, or of every window's page.
  // Safe from any thread; delivery happens on the main thread. An unknown label is an error.
  // The page sees the payload's keys in the order it was built with.
  Result<void> emit_to(const std::string& label, const std::string& event, const nlohmann::ordered_json& payload);
  void emit_all(const std::string& event, const nlohmann::ordered_json& payload);

  // Ends the main loop; the process then exits with `code` after the plugins' on_exit hooks.
  // Safe from any thread.
  void exit(int code);

  // Runs the main loop until exit(); never returns.
  [[noreturn]] void run();

  // Runs a call the way the bridge does: the permission check for `call.window`, then the
  // framework's and plugins' commands, then the application's command table and handler;
  // refusals are answered with the framework's texts. Main thread.
  void dispatch(Invoke& call) const;

  // The plugin registered under this name, if any.
  const Plugin* plugin(const std::string& name) const;

  // Per-user folders of this application (XDG, named after the identifier).
  std::string data_dir() const;    // $XDG_DATA_HOME/<identifier>
  std::string config_dir() const;  // $XDG_CONFIG_HOME/<identifier>
  std::string cache_dir() const;   // $XDG_CACHE_HOME/<identifier>
  std::string state_dir() const;   // $XDG_STATE_HOME/<identifier>

 private:
  friend struct detail::ImplAccess;
  detail::StateStore& states() const;
  std::shared_ptr<Impl> impl_;
};

class AppBuilder {
 public:
  AppBuilder();  // draws the bridge key; the calling thread becomes the main thread
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  AppBuilder& plugin(Plugin plugin);

  // Registers the one value of type T. A second value of the same type is a programming error
  // that ends the process.
  template <typename T>
  AppBuilder& manage(T value) {
    states_.insert(std::type_index(typeid(T)), std::make_shared<T>(std::move(value)), typeid(T).name());
    return *this;
  }
  // For types that cannot be moved (mutexes, atomics): constructs the value in place.
  template <typename T, typename... Args>
  AppBuilder& manage_new(Args&&... args) {
    states_.insert(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Args>(args)...), typeid(T).name());
    return *this;
  }

  // The application's commands. A name given twice is a programming error that ends the
  // process. A call no table entry takes goes to the invoke handler, if one is set.
  AppBuilder& commands(CommandTable table);
  AppBuilder& invoke_handler(CommandHandler handler);
  // Sizes of the runtime's two pools; 0 keeps the default (the processor count for tasks,
  // four times that for blocking work).
  AppBuilder& runtime_threads(std::size_t tasks, std::size_t blocking);
  AppBuilder& on_page_load(PageLoadHandler handler);
  AppBuilder& on_window_event(WindowEventHandler handler);
  AppBuilder& setup(SetupHandler handler);

  // Creates the application: initialises the plugins in order (the single-instance plugin
  // may end the process here), then the web context and every window to be created, hidden
  // unless their definition says visible.
  Result<App> build(Context context);

  // An application without display, windows or web views: managed state, handlers, plugins'
  // commands and the runtime only (plugins' init and setup hooks do not run). For tools and
  // tests that exercise commands and state.
  App build_detached(Context context);

 private:
  struct Pending;
  std::unique_ptr<Pending> pending_;
  detail::StateStore states_;
};

}  // namespace framework
