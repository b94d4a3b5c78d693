#include "lib/start.hpp"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "lib/commands.hpp"
#include "lib/context.hpp"
#include "lib/log.hpp"
#include "lib/plugins.hpp"
#include "lib/setup.hpp"
#include "secrets/secrets.hpp"
#include "shell/sync_state.hpp"
#include "shell/windows.hpp"
#include "tray/presence.hpp"
#include "updater/update_state.hpp"
#include "names/log_targets.hpp"

namespace pellory::lib {
namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

struct ContextJob {
  std::optional<framework::Result<framework::Context>> result;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->result.emplace(generate_context());
  } catch (const std::exception& e) {
    job->result.emplace(framework::make_error(framework::ErrorKind::panic, e.what()));
  }
  return nullptr;
}

// The context is one long routine with a deep stack: it gets a thread with 8 MiB of its own.
framework::Context context_on_startup_thread() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_bytes);
  pthread_t thread;
  ContextJob job;
  if (pthread_create(&thread, &attributes, build_context, &job) != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    std::exit(101);
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    std::fprintf(stderr, "the generated context failed during creation: %s\n",
                 job.result ? job.result->error().message.c_str() : "no result");
    std::exit(101);
  }
  return std::move(**job.result);
}

}  // namespace

void start_shell() {
  framework::set_framework_log_target(log_targets::app);
  framework::AppBuilder builder;
  for (auto& plugin : shell_plugins()) builder.plugin(std::move(plugin));

  builder.manage_new<deep_link::Inbox>();
  builder.manage(secrets::Secrets{});
  builder.manage_new<shell::SyncState>();
  builder.manage_new<tray::Presence>();
  // The updater's state: the store is fixed once built, so it is registered here with the rest;
  // setup's first step finds it managed already.
  builder.manage_new<updater::Updates>();

  builder.commands(app_commands());
#ifdef PELLORY_TEST_BUILD
  // A small task pool lets the shell tests show that no page command waits on slow work.
  if (const char* threads = std::getenv("PELLORY_TEST_TASK_THREADS"); threads && *threads)
    builder.runtime_threads(std::strtoul(threads, nullptr, 10), 0);
#endif
  // The handlers get the managed state they need; the shell module does not reach into the tray's
  // or the deep-link module's state itself.
  builder.on_page_load([](framework::App& app, framework::Window& window, const framework::PageLoad& load) {
    shell::handle_page_load(app.state<deep_link::Inbox>(), window, load);
  });
  builder.on_window_event([](framework::App& app, const framework::WindowEvent& event) {
    shell::handle_window_event(app, event, app.state<tray::Presence>().tray_shown.load());
  });
  builder.setup(setup_shell);

  auto app = builder.build(context_on_startup_thread());
  if (!app) {
    std::fprintf(stderr, "failed to build the Pellory desktop app: %s\n", app.error().message.c_str());
    std::exit(101);
  }
  app->run();
}

}  // namespace pellory::lib
