#pragma once
// Where the updater stands, and how the updates menu item shows it.
#include <optional>
#include <string>
#include <variant>

namespace pellory::updater {

struct Idle {
  bool operator==(const Idle&) const = default;
};
struct Checking {
  bool operator==(const Checking&) const = default;
};
struct Downloading {
  std::string version;
  bool operator==(const Downloading&) const = default;
};
struct ReadyToRestart {
  std::string version;
  bool operator==(const ReadyToRestart&) const = default;
};
struct Installing {
  std::string version;
  bool operator==(const Installing&) const = default;
};
// Set once at start-up and never left.
struct ManagedByOrganization {
  bool operator==(const ManagedByOrganization&) const = default;
};
struct ManagedByPackageManager {
  bool operator==(const ManagedByPackageManager&) const = default;
};

// The alternative's index is the stage's tag, 0 to 6.
using UpdateStage = std::variant<Idle, Checking, Downloading, ReadyToRestart, Installing, ManagedByOrganization,
                                 ManagedByPackageManager>;

// The menu label, with the stage's version inserted as it is.
std::string update_menu_label(const UpdateStage& stage);

// The updates item can be chosen only when choosing it does something.
bool update_menu_enabled(const UpdateStage& stage);

// The version a stage is about, for the three stages that carry one.
std::optional<std::string> stage_version(const UpdateStage& stage);

}  // namespace pellory::updater
