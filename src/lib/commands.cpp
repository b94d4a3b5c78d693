#include "lib/commands.hpp"

#include <nlohmann/json.hpp>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "secrets/keyed_queue.hpp"
#include "shell/sync_state.hpp"

namespace pellory::lib {
namespace {

bool spawn(framework::Invoke& call, const std::function<void(framework::Invoke)>& body) {
  if (!body) return false;
  // Handled at once; the task answers through the call's reply, whenever it is done. Tasks
  // start one at a time in arrival order (each only takes its arguments and queues its store
  // work per key), so commands on one key are carried out in the order they arrived.
  static auto* arrivals = new secrets::KeyedQueue();
  framework::Runtime* runtime = &call.app->runtime();
  arrivals->submit(
      "", [runtime](std::function<void()> work) { runtime->post(std::move(work)); },
      [body, call]() mutable { body(std::move(call)); });
  return true;
}

}  // namespace

bool dispatch_command(framework::Invoke& call, const SecretsCommands& secrets) {
  const std::string& name = call.command;
  if (name == "deep_link_ready") {
    auto& inbox = call.app->state<deep_link::Inbox>();
    call.reply.resolve(deep_link::deep_link_ready(inbox));
    return true;
  }
  if (name == "sync_paused") {
    call.reply.resolve(call.app->state<shell::SyncState>().paused.load());
    return true;
  }
  if (name == "secrets_get") return spawn(call, secrets.get);
  if (name == "secrets_set") return spawn(call, secrets.set);
  if (name == "secrets_delete") return spawn(call, secrets.remove);
  return false;
}

bool dispatch_command(framework::Invoke& call) { return dispatch_command(call, secrets_commands()); }

}  // namespace pellory::lib
