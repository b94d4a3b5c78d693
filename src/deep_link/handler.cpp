/*
 * Turns launch arguments into deep links and takes each one to the page or into the inbox.
 * take_launch_arguments filters the arguments down to links of the configured scheme;
 * handle_deep_links then checks each link, lets the Inbox number it and choose between sending and
 * queuing, and emits through the callbacks in DeliveryTarget. Those callbacks keep the delivery
 * loop independent of the application object.
 */
#include "deep_link/handler.hpp"

#include <spdlog/spdlog.h>

#include <span>

#include "framework/deep_link.hpp"
#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::deep_link {
namespace url = framework::url;

std::shared_ptr<spdlog::logger> logger() { return framework::logger(log_targets::deep_link); }

std::string program_scheme(const framework::Context& context) {
  auto schemes = framework::deep_link::configured_schemes(context);
  return schemes.empty() ? std::string() : std::move(schemes.front());
}

DeliveryTarget delivery_target(framework::App app, std::function<void()> show_main) {
  DeliveryTarget target;
  target.scheme = program_scheme(app.context());
  target.emit_to_main = [app](const nlohmann::ordered_json& record) mutable -> std::optional<std::string> {
    auto sent = app.emit_to(target_window, deep_link_event, record);
    if (!sent) return sent.error().message;
    return std::nullopt;
  };
  target.show_main = std::move(show_main);
  return target;
}

void handle_deep_links(Inbox& inbox, const DeliveryTarget& target, const std::vector<url::Url>& links) {
  const auto log = logger();
  bool accepted_any = false;
  for (const auto& link : links) {
    auto checked = check_deep_link(link, target.scheme);
    if (!checked) {
      // A refused link costs only itself, and the rest of the batch goes on. The log gets the
      // redacted text because a link can carry a login code.
      log->warn("deep link ignored ({}): {}", checked.error().message, redact_deep_link(link));
      continue;
    }
    accepted_any = true;
    log->info("deep link received: {}", redact_deep_link(link));
    auto accepted = inbox.accept(*std::move(checked));
    // A queued record leaves through Inbox::take_when_ready; emitting it here as well would
    // deliver it twice.
    if (!accepted.emit_now) {
      log->info("deep link queued until the web app subscribes");
      continue;
    }
    std::optional<std::string> error;
    if (target.emit_to_main)
      error = target.emit_to_main(serialize_deep_link(accepted.record));
    else
      error = "no window to deliver to";
    if (error) log->error("could not deliver deep link {}: {}", accepted.record.id, *error);
  }
  // Queued links and links whose emission failed count too, because the flag is set before either
  // outcome is known.
  if (accepted_any && target.show_main) target.show_main();
}

std::vector<url::Url> links_in_arguments(const LaunchArguments& launch, std::string_view scheme) {
  const auto& arguments = launch.arguments;
  if (arguments.size() < 2 || scheme.empty()) return {};
  // For {program, link, "--flag"} the size is 3, so a second launch yields nothing, while a first
  // launch would still find the link.
  if (launch.launch == Launch::second && arguments.size() != 2) return {};
  return framework::deep_link::links_of_scheme(std::span(arguments).subspan(1), scheme);
}

void take_launch_arguments(Inbox& inbox, const DeliveryTarget& target, const LaunchArguments& launch) {
  if (launch.launch == Launch::first && launch.arguments.empty()) {
    logger()->warn("could not read the launch deep link: the program's arguments could not be read");
    return;
  }
  const auto links = links_in_arguments(launch, target.scheme);
  if (links.empty()) return;
  // Tested after the search for links, so a relaunch that carries none logs nothing.
  if (launch.launch == Launch::first && launch.relaunched_after_update) {
    logger()->info("relaunched after an update; not replaying {} launch link(s)", links.size());
    return;
  }
  handle_deep_links(inbox, target, links);
}

void take_launch_arguments(framework::App& app, const LaunchArguments& launch, std::function<void()> show_main) {
  take_launch_arguments(app.state<Inbox>(), delivery_target(app, std::move(show_main)), launch);
}

}  // namespace pellory::deep_link
