#include "updater/update_state.hpp"

#include "framework/app.hpp"
#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::updater {

namespace {}  // namespace

Updates& updates_state(framework::App& app) { return app.state<Updates>(); }

framework::Result<std::shared_ptr<framework::MenuItem>> build_update_menu_item(Updates& updates) {
  UpdateStage stage = updates.status.lock()->stage;
  auto item = framework::make_menu_item({.id = "check-for-updates",
                                         .text = update_menu_label(stage),
                                         .enabled = update_menu_enabled(stage),
                                         .accelerator = ""});
  if (!item) return item;
  updates.menu_items.lock()->push_back(item.value());
  return item;
}

void refresh_update_menu(Updates& updates) {
  const UpdateStage stage = updates.status.lock()->stage;
  const std::vector<std::shared_ptr<framework::MenuItem>> items = *updates.menu_items.lock();
  const std::string label = update_menu_label(stage);
  const bool enabled = update_menu_enabled(stage);
  for (const auto& item : items) {
    auto changed = item->set_text(label);
    if (changed) changed = item->set_enabled(enabled);
    if (!changed)
      framework::logger(log_targets::updater)
          ->warn("could not update the updates menu item: {}", changed.error().message);
  }
}

}  // namespace pellory::updater

namespace pellory::updater {

framework::Result<std::shared_ptr<framework::MenuItem>> build_update_menu_item(framework::App& app) {
  return build_update_menu_item(updates_state(app));
}

void refresh_update_menu(framework::App& app) { refresh_update_menu(updates_state(app)); }

}  // namespace pellory::updater
