#pragma once
// The shell's command surface: every page call that no framework or plugin command takes.
#include <functional>

#include "framework/invoke.hpp"

namespace pellory::lib {

// The bodies of the three credential-store commands. Each runs as a task on the asynchronous
// runtime and answers the call itself; an unset body leaves its command unhandled.
struct SecretsCommands {
  std::function<void(framework::Invoke call)> get;
  std::function<void(framework::Invoke call)> set;
  std::function<void(framework::Invoke call)> remove;
};

// The bodies the running shell uses (defined by the credential-store module's wiring).
SecretsCommands secrets_commands();

// Picks the command by its exact name. `deep_link_ready` and `sync_paused` answer before it
// returns; the secrets commands are spawned on the runtime and answer later. Returns false for
// any other name, which the framework answers with "Command {name} not found".
bool dispatch_command(framework::Invoke& call, const SecretsCommands& secrets);
bool dispatch_command(framework::Invoke& call);

}  // namespace pellory::lib
