#include "shell/shell_state.hpp"

#include "deep_link/inbox.hpp"

namespace pellory::shell {

void reset_deep_link_readiness(framework::App& app) { app.state<deep_link::Inbox>().reset_ready(); }

}  // namespace pellory::shell
