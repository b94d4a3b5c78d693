/*
 * Checks the shared update state and the menu items that mirror it. build_update_menu_item makes
 * an item from the current stage and registers it in menu_items; later a stage change is written
 * under the status lock and refresh_update_menu carries it to the registered items. The tests also
 * cover a refresh from a worker thread, an item that refuses its new label and a lock whose holder
 * threw.
 */
#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "framework/main_thread.hpp"
#include "log_capture.hpp"
#include "updater/update_state.hpp"
#include "names/log_targets.hpp"

namespace pellory::updater {
namespace {

class UpdatesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(framework::is_main_thread()); }
  // The call with FALSE does not block and returns false once nothing is ready, which ends the
  // loop.
  void TearDown() override {
    // Apply whatever was queued for the main thread, so nothing is left for the next test.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // The guard is a temporary, so the lock is released when the statement ends and a following
  // refresh_update_menu can take it.
  void set_stage(UpdateStage stage) { updates.status.lock()->stage = std::move(stage); }

  Updates updates;
};

TEST_F(UpdatesTest, StartsIdleWithNothingRegisteredOrStaged) {
  EXPECT_EQ(updates.status.lock()->stage, UpdateStage{Idle{}});
  EXPECT_FALSE(updates.status.lock()->last_check.has_value());
  EXPECT_TRUE(updates.menu_items.lock()->empty());
  EXPECT_FALSE(updates.staged.lock()->has_value());
}

TEST_F(UpdatesTest, BuiltItemShowsTheCurrentStageAndIsRegistered) {
  auto fresh = build_update_menu_item(updates);
  ASSERT_TRUE(fresh) << fresh.error().message;
  EXPECT_EQ((*fresh)->id(), "check-for-updates");
  EXPECT_EQ((*fresh)->text(), "Check for Updates\u2026");
  EXPECT_TRUE((*fresh)->enabled());
  EXPECT_EQ((*fresh)->kind(), framework::MenuItemKind::item);
  EXPECT_TRUE((*fresh)->accelerator().empty());

  set_stage(ManagedByOrganization{});
  auto managed = build_update_menu_item(updates);
  ASSERT_TRUE(managed);
  EXPECT_EQ((*managed)->text(), "Updates Managed by Your Organization");
  EXPECT_FALSE((*managed)->enabled());

  auto items = *updates.menu_items.lock();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], *fresh);
  EXPECT_EQ(items[1], *managed);
}

TEST_F(UpdatesTest, RefreshFollowsEveryStageChange) {
  auto item = build_update_menu_item(updates);
  ASSERT_TRUE(item);
  // The way back from Installing to ReadyToRestart is part of the road, so an item must become
  // enabled again after it had been disabled.
  const std::vector<UpdateStage> road = {Checking{},
                                         Downloading{"1.2.3"},
                                         ReadyToRestart{"1.2.3"},
                                         Installing{"1.2.3"},
                                         ReadyToRestart{"1.2.3"},
                                         Checking{},
                                         Idle{}};
  for (const auto& stage : road) {
    set_stage(stage);
    refresh_update_menu(updates);
    EXPECT_EQ((*item)->text(), update_menu_label(stage));
    EXPECT_EQ((*item)->enabled(), update_menu_enabled(stage));
  }
}

TEST_F(UpdatesTest, BothRegisteredItemsChangeTogetherFromAnotherThread) {
  auto first = build_update_menu_item(updates);
  auto second = build_update_menu_item(updates);
  ASSERT_TRUE(first && second);
  std::thread worker([this] {
    set_stage(Downloading{"2.0.0"});
    refresh_update_menu(updates);
  });
  // The main thread waits here while the worker refreshes, so a refresh that waited for the main
  // thread in turn would hang. No main loop iteration runs before the checks either: the new text
  // must be readable as soon as the worker is done.
  worker.join();
  for (const auto& item : {*first, *second}) {
    EXPECT_EQ(item->text(), "Downloading Pellory 2.0.0\u2026");
    EXPECT_FALSE(item->enabled());
  }
}

TEST_F(UpdatesTest, AFailingItemIsLoggedOnceAndTheOthersStillChange) {
  LogCapture log(pellory::log_targets::updater);
  auto good = build_update_menu_item(updates);
  ASSERT_TRUE(good);
  // A separator cannot carry a label, so the framework refuses to relabel it.
  auto broken = framework::make_menu_separator();
  ASSERT_TRUE(broken);
  {
    // The separator goes to the front so that a refresh in list order meets it before the good
    // item; the inner scope drops the lock before refresh_update_menu needs it.
    auto items = updates.menu_items.lock();
    items->insert(items->begin(), *broken);
  }

  set_stage(ReadyToRestart{"3.1.0"});
  refresh_update_menu(updates);

  EXPECT_EQ((*good)->text(), "Restart to Update to 3.1.0\u2026");
  EXPECT_TRUE((*good)->enabled());
  const auto lines = log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "[warning] could not update the updates menu item: a menu separator has no text");
}

TEST_F(UpdatesTest, APoisonedLockIsTakenOverWithItsContentUnchanged) {
  auto item = build_update_menu_item(updates);
  ASSERT_TRUE(item);
  std::thread failing([this] {
    try {
      auto status = updates.status.lock();
      status->stage = Downloading{"4.0.0"};
      // The exception leaves while the guard is still alive, and unwinding through it marks the
      // lock as poisoned with the new stage already stored. It is caught inside the thread,
      // because an exception escaping a thread function ends the process.
      throw std::runtime_error("the holder failed");
    } catch (const std::runtime_error&) {
    }
  });
  failing.join();
  EXPECT_TRUE(updates.status.poisoned());
  // Poison belongs to a single lock: the failing thread did not hold this one.
  EXPECT_FALSE(updates.menu_items.poisoned());

  refresh_update_menu(updates);
  EXPECT_EQ((*item)->text(), "Downloading Pellory 4.0.0\u2026");
  set_stage(Idle{});
  refresh_update_menu(updates);
  EXPECT_EQ((*item)->text(), "Check for Updates\u2026");
  EXPECT_TRUE((*item)->enabled());
}

}  // namespace
}  // namespace pellory::updater
