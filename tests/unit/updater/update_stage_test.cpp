/*
 * Pins what the updates menu entry says and whether it is enabled in the different update stages.
 * The first test walks the stages with their index, label, enabled state and version; the other
 * two look closer at the ellipsis and at how a version is put into a label.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "updater/update_stage.hpp"

namespace pellory::updater {
namespace {

struct StageCase {
  UpdateStage stage;
  std::size_t tag;
  std::string label;
  bool enabled;
  std::optional<std::string> version;
};

TEST(UpdateStage, EveryStageHasItsLabelTagAndEnabledState) {
  const std::vector<StageCase> cases = {
      {Idle{}, 0, "Check for Updates\u2026", true, std::nullopt},
      {Checking{}, 1, "Checking for Updates\u2026", false, std::nullopt},
      {Downloading{"1.2.3"}, 2, "Downloading Pellory 1.2.3\u2026", false, "1.2.3"},
      {ReadyToRestart{"1.2.3"}, 3, "Restart to Update to 1.2.3\u2026", true, "1.2.3"},
      {Installing{"1.2.3"}, 4, "Installing Pellory 1.2.3\u2026", false, "1.2.3"},
      {ManagedByOrganization{}, 5, "Updates Managed by Your Organization", false, std::nullopt},
      {ManagedByPackageManager{}, 6, "Updates Come from Your Package Manager", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // index() follows the order in which the stages are declared, so reordering them or inserting
    // one ahead of others changes the tags and fails here.
    EXPECT_EQ(c.stage.index(), c.tag);
    EXPECT_EQ(update_menu_label(c.stage), c.label);
    EXPECT_EQ(update_menu_enabled(c.stage), c.enabled);
    EXPECT_EQ(stage_version(c.stage), c.version);
  }
}

TEST(UpdateStage, EllipsisIsOneCharacterAndPolicyLabelsHaveNone) {
  const std::string ellipsis = "\xE2\x80\xA6";  // U+2026 in UTF-8
  for (const UpdateStage& stage : std::vector<UpdateStage>{Idle{}, Checking{}, Downloading{"2.0.0"},
                                                           ReadyToRestart{"2.0.0"}, Installing{"2.0.0"}}) {
    const auto label = update_menu_label(stage);
    // Stops before the unsigned subtraction below, which would wrap around for a label shorter
    // than the 3 bytes of the ellipsis.
    ASSERT_GE(label.size(), ellipsis.size());
    EXPECT_EQ(label.substr(label.size() - ellipsis.size()), ellipsis) << label;
    EXPECT_EQ(label.find("..."), std::string::npos) << label;
  }
  for (const UpdateStage& stage : std::vector<UpdateStage>{ManagedByOrganization{}, ManagedByPackageManager{}})
    EXPECT_EQ(update_menu_label(stage).find(ellipsis), std::string::npos);
}

TEST(UpdateStage, VersionTextIsInsertedUnchanged) {
  // Whatever the feed calls the version ends up in the label as it is, braces and all.
  for (const std::string version : {"10.0.0-beta.1+build.7", "{}", "", "1.0 (\u00e9)"}) {
    // The version {} would not survive if it became part of a format string that is expanded
    // again; an empty version leaves the space directly before the ellipsis.
    EXPECT_EQ(update_menu_label(Downloading{version}), "Downloading Pellory " + version + "\u2026");
    EXPECT_EQ(update_menu_label(ReadyToRestart{version}), "Restart to Update to " + version + "\u2026");
    EXPECT_EQ(update_menu_label(Installing{version}), "Installing Pellory " + version + "\u2026");
  }
}

}  // namespace
}  // namespace pellory::updater
