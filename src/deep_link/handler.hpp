#pragma once
// Checking, numbering and delivering batches of incoming links.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deep_link/inbox.hpp"
#include "framework/url.hpp"

namespace spdlog {
class logger;
}

namespace pellory::deep_link {

inline constexpr char log_target[] = "pellory_desktop_lib::deep_link";
inline constexpr char deep_link_event[] = "deep-link";
inline constexpr char new_url_event[] = "deep-link://new-url";

std::shared_ptr<spdlog::logger> logger();

// What delivery needs of the application: emitting to the main window and bringing it forward.
struct DeliveryTarget {
  // Emits the event "deep-link" with `payload` to the windows labelled main; an error text on failure.
  std::function<std::optional<std::string>(const std::string& payload)> emit_to_main;
  std::function<void()> show_main;
};

// Checks and delivers each link in order, then brings the main window forward once when at
// least one link was accepted.
void handle_deep_links(Inbox& inbox, const DeliveryTarget& target, const std::vector<framework::url::Url>& links);

// The listener of "deep-link://new-url": `payload` must be a JSON array of URL strings that all
// parse; otherwise the event is ignored without a log line.
void receive_deep_links(Inbox& inbox, const DeliveryTarget& target, std::string_view payload);

// The launch-link step of setup. `launch_links` is what the deep-link facility reports: the links
// (possibly none) or an error text.
struct LaunchLinks {
  std::vector<framework::url::Url> links;
  std::optional<std::string> error;
};
void replay_launch_links(Inbox& inbox, const DeliveryTarget& target, const LaunchLinks& launch,
                         bool relaunched_after_update);

}  // namespace pellory::deep_link
