#include <nlohmann/json.hpp>

#include "deep_link/handler.hpp"
#include "deep_link/inbox.hpp"
#include "deep_link/link.hpp"
#include "lib/main_window_target.hpp"
#include "lib/plugins.hpp"

namespace pellory::lib {

// Exactly one argument after the program path that is a link of the program's scheme becomes a
// new-link event; every other argument list passes nothing on.
void forward_second_launch_links(framework::App& app, const std::vector<std::string>& args) {
  if (args.size() != 2) return;
  const std::string& link = args[1];
  const std::string prefix = std::string(deep_link::link_scheme) + ":";
  if (link.size() < prefix.size() ||
      !std::equal(prefix.begin(), prefix.end(), link.begin(), [](char a, char b) { return a == std::tolower(b); }))
    return;
  auto target = main_window_target(app);
  deep_link::receive_deep_links(app.state<deep_link::Inbox>(), target, nlohmann::json::array({link}).dump());
}

}  // namespace pellory::lib
