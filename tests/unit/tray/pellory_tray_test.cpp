// Pellory's own menu entries and the sync pause they drive.
#include <gtest/gtest.h>

#include "log_capture.hpp"
#include "shell/sync_state.hpp"
#include "tray/tray_menu.hpp"
#include "updater/update_state.hpp"
#include "names/log_targets.hpp"

namespace {

using framework::MenuItemKind;

// The tray items and the updates entry are made first, then joined by make_tray_menu. Each result
// is asserted before it is dereferenced, because a failed one holds an error instead of a value.
TEST(PelloryTrayMenu, SevenEntriesInOrderWithTheirTexts) {
  auto items = pellory::tray::make_tray_items();
  ASSERT_TRUE(items) << items.error().message;
  pellory::updater::Updates updates;
  auto updates_item = pellory::updater::build_update_menu_item(updates);
  ASSERT_TRUE(updates_item);
  auto menu = pellory::tray::make_tray_menu(*items, *updates_item);
  ASSERT_TRUE(menu) << menu.error().message;

  struct Expected {
    MenuItemKind kind;
    std::string id;
    std::string text;
    std::string accelerator;
    bool enabled;
  };
  // Position counts here: entry i of the menu is compared with row i, so moving an entry means
  // moving its row and adjusting the fixed indexes 3 and 5 below.
  const std::vector<Expected> expected = {
      {MenuItemKind::item, "open", "Open Pellory", "", true},
      {MenuItemKind::item, "quick-add", "Quick Add\u2026", "Ctrl+Space", true},
      {MenuItemKind::separator, "", "", "", true},
      {MenuItemKind::check, "pause-sync", "Pause sync", "", true},
      {MenuItemKind::separator, "", "", "", true},
      {MenuItemKind::item, "check-for-updates", "Check for Updates\u2026", "", true},
      {MenuItemKind::item, "quit", "Quit Pellory", "", true},
  };
  const auto& entries = (*menu)->items();
  // A fatal check, since the loop indexes both lists up to entries.size(); a longer menu would
  // read past the end of expected.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i + 1));
    EXPECT_EQ(entries[i]->kind(), expected[i].kind);
    // For separators the comparison ends at the kind, so the empty strings and the true in their
    // rows are fillers that nothing checks.
    if (expected[i].kind == MenuItemKind::separator) continue;
    EXPECT_EQ(entries[i]->id(), expected[i].id);
    EXPECT_EQ(entries[i]->text(), expected[i].text);
    EXPECT_EQ(entries[i]->accelerator(), expected[i].accelerator);
    EXPECT_EQ(entries[i]->enabled(), expected[i].enabled);
  }
  EXPECT_EQ(entries[3]->checked().value(), false);
  EXPECT_EQ(entries[3], items->pause_sync);
  EXPECT_EQ(entries[5], *updates_item);
}

TEST(PelloryTrayMenu, UpdatesEntryShowsTheStageItWasBuiltIn) {
  pellory::updater::Updates updates;
  // The stage has to be set before the entry is built, as this test does not refresh it
  // afterwards. The guard returned by lock() is a temporary and is gone at the end of the
  // statement, so the lock is free again for the build.
  updates.status.lock()->stage = pellory::updater::ManagedByPackageManager{};
  auto items = pellory::tray::make_tray_items();
  ASSERT_TRUE(items);
  auto updates_item = pellory::updater::build_update_menu_item(updates);
  ASSERT_TRUE(updates_item);
  auto menu = pellory::tray::make_tray_menu(*items, *updates_item);
  ASSERT_TRUE(menu);
  EXPECT_EQ((*menu)->items()[5]->text(), "Updates Come from Your Package Manager");
  EXPECT_FALSE((*menu)->items()[5]->enabled());
}

TEST(SyncState, PausingAndResumingStoreLogAndAnnounce) {
  LogCapture log(pellory::log_targets::shell);
  pellory::shell::SyncState state;
  EXPECT_FALSE(state.paused.load());
  std::vector<nlohmann::json> told;
  auto announce = [&](const nlohmann::json& payload) -> framework::Result<void> {
    told.push_back(payload);
    return framework::ok();
  };
  pellory::shell::record_sync_paused(state, true, announce);
  EXPECT_TRUE(state.paused.load());
  pellory::shell::record_sync_paused(state, false, announce);
  EXPECT_FALSE(state.paused.load());

  ASSERT_EQ(told.size(), 2u);
  EXPECT_EQ(told[0].dump(), R"({"paused":true})");
  EXPECT_EQ(told[1].dump(), R"({"paused":false})");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"[info] sync paused", "[info] sync resumed"}));
}

TEST(SyncState, AFailedAnnouncementIsLoggedAndTheNewValueStays) {
  LogCapture log(pellory::log_targets::shell);
  pellory::shell::SyncState state;
  // The announcer fails, yet the flag must still read true: the new value is not rolled back. The
  // log order shows the pause being logged ahead of the announcement's error, whose message is
  // appended to a fixed prefix.
  pellory::shell::record_sync_paused(state, true, [](const nlohmann::json&) -> framework::Result<void> {
    return framework::make_error(framework::ErrorKind::emit, "main: the page is gone");
  });
  EXPECT_TRUE(state.paused.load());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"[info] sync paused",
                                      "[error] could not announce the sync state: main: the page is gone"}));
}

}  // namespace
