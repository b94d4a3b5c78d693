/*
 * Passes the window code's requests to the tray's presence flag and the deep-link inbox, both held
 * as managed state in the app.
 */
#include "shell/shell_state.hpp"

#include "deep_link/inbox.hpp"
#include "tray/presence.hpp"

namespace pellory::shell {

bool tray_icon_shown(framework::App& app) { return app.state<tray::Presence>().tray_shown.load(); }

void reset_deep_link_readiness(framework::App& app) { app.state<deep_link::Inbox>().reset_ready(); }

void deep_link_document_shown(framework::App& app, std::string document) {
  app.state<deep_link::Inbox>().shown(std::move(document));
}

}  // namespace pellory::shell
