#pragma once
// Checking, numbering and delivering batches of incoming links, and the one way in for them:
// the arguments of a launch.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "framework/url.hpp"
#include "names/log_targets.hpp"

namespace spdlog {
class logger;
}

namespace pellory::deep_link {

inline constexpr char deep_link_event[] = "deep-link";
inline constexpr char target_window[] = "main";

std::shared_ptr<spdlog::logger> logger();

// What delivery needs of the application.
struct DeliveryTarget {
  std::string scheme;  // the program's own, from the configuration
  // Emits the event "deep-link" with `record` to the windows labelled main; an error text on failure.
  std::function<std::optional<std::string>(const nlohmann::ordered_json& record)> emit_to_main;
  std::function<void()> show_main;
};

// The program's scheme: the first one the configuration lists, or "" when it lists none (then no
// link is ever taken).
std::string program_scheme(const framework::Context& context);

// The application's target: the configured scheme, window main, and `show_main` to bring it forward.
DeliveryTarget delivery_target(framework::App app, std::function<void()> show_main);

// Checks and delivers each link in order, then brings the main window forward once when at
// least one link was accepted.
void handle_deep_links(Inbox& inbox, const DeliveryTarget& target, const std::vector<framework::url::Url>& links);

enum class Launch { first, second };

// The arguments of one launch of the program, as the system gave them.
struct LaunchArguments {
  std::vector<std::string> arguments;  // the program path first; empty when they could not be read
  Launch launch = Launch::first;
  bool relaunched_after_update = false;  // first launch only: the update's relaunch replays nothing
};

// The links the arguments carry. An argument is a link when it parses as a URL of `scheme` by the
// URL Standard. At the first launch every such argument after the program path counts; at a
// second launch only the one argument after the program path, and only when it is the only one.
std::vector<framework::url::Url> links_in_arguments(const LaunchArguments& launch, std::string_view scheme);

// From the launch arguments to the page: finds their links and hands them to handle_deep_links.
// What is skipped, and why, is logged.
void take_launch_arguments(Inbox& inbox, const DeliveryTarget& target, const LaunchArguments& launch);
void take_launch_arguments(framework::App& app, const LaunchArguments& launch, std::function<void()> show_main);

}  // namespace pellory::deep_link
