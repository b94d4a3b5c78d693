#include "deep_link/handler.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "framework/log.hpp"

namespace pellory::deep_link {
namespace url = framework::url;

std::shared_ptr<spdlog::logger> logger() { return framework::logger(log_target); }

void handle_deep_links(Inbox& inbox, const DeliveryTarget& target, const std::vector<url::Url>& links) {
  const auto log = logger();
  bool accepted_any = false;
  for (const auto& link : links) {
    auto checked = check_deep_link(link);
    if (const auto* rejection = std::get_if<DeepLinkRejection>(&checked)) {
      log->warn("deep link ignored ({}): {}", rejection->text(), redact_deep_link(link));
      continue;
    }
    accepted_any = true;
    log->info("deep link received: {}", redact_deep_link(link));
    auto accepted = inbox.accept(std::get<CheckedLink>(std::move(checked)));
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
  if (accepted_any && target.show_main) target.show_main();
}

void receive_deep_links(Inbox& inbox, const DeliveryTarget& target, std::string_view payload) {
  const auto json = nlohmann::json::parse(payload, nullptr, false);
  if (json.is_discarded() || !json.is_array()) return;
  std::vector<url::Url> links;
  for (const auto& item : json) {
    if (!item.is_string()) return;
    auto parsed = url::parse(item.get_ref<const std::string&>());
    if (!parsed) return;
    links.push_back(std::move(*parsed));
  }
  handle_deep_links(inbox, target, links);
}

void replay_launch_links(Inbox& inbox, const DeliveryTarget& target, const LaunchLinks& launch,
                         bool relaunched_after_update) {
  if (launch.error) {
    logger()->warn("could not read the launch deep link: {}", *launch.error);
    return;
  }
  if (launch.links.empty()) return;
  if (relaunched_after_update) {
    logger()->info("relaunched after an update; not replaying {} launch link(s)", launch.links.size());
    return;
  }
  handle_deep_links(inbox, target, launch.links);
}

}  // namespace pellory::deep_link
