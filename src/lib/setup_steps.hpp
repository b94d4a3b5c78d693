#pragma once
// The setup sequence as data: thirteen steps in a fixed order, each a function, each with its
// own rule for what a failure does (end start-up, or log and go on). The steps owned by other
// modules are reached through the seams below, so the order and the failure rules can be
// checked on their own.
#include <spdlog/common.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/result.hpp"
#include "shell/bundle_type.hpp"

namespace pellory::lib {

// Values that one setup run passes from step to step.
struct SetupRun {
  shell::BundleType bundle = shell::BundleType::None;
  bool package_managed = false;  // deb or rpm: the package manager updates this copy
  bool updates_disabled_by_policy = false;
  bool relaunched_after_update = false;
};

enum class OnFailure {
  cannot_fail,  // the step reports nothing (its owner logs what it must)
  ends_setup,   // setup returns the error and start-up ends
  logged,       // the error is logged with the step's prefix and setup goes on
};

struct SetupStep {
  std::string name;
  OnFailure on_failure = OnFailure::cannot_fail;
  spdlog::level::level_enum level = spdlog::level::warn;  // for `logged`
  std::string log_target;                                 // for `logged`
  std::string log_prefix;                                 // for `logged`: followed by the error
  std::function<framework::Result<void>(SetupRun&)> run;
};

// What the steps need of the rest of the shell. Every member must be set.
struct SetupSeams {
  // Updater: its state, install kind, policy, the window-menu item, the menu listener, the
  // automatic checks and the relaunch marker.
  std::function<void()> manage_updates;
  std::function<shell::BundleType()> bundle_type;
  std::function<void(shell::BundleType)> log_feed_entries;
  std::function<bool()> updates_disabled_by_policy;  // reads the machine policy
  std::function<void(bool disabled_by_policy, bool package_managed)> settle_update_stage;
  std::function<framework::Result<void>()> add_updates_item_to_app_menu;
  std::function<void()> register_updates_menu_listener;
  std::function<framework::Result<void>()> start_update_checks;
  std::function<bool()> read_relaunch_marker;  // true: this start is the relaunch after an update
  // Notification area.
  std::function<framework::Result<void>()> build_tray;
  std::function<void()> mark_tray_shown;
  // Windows.
  std::function<framework::Result<void>()> register_quick_add_shortcut;
  // Deep links.
  std::string url_scheme;  // the program's own, from the configuration
  std::function<void(bool relaunched_after_update)> replay_launch_links;
  // Starts the registration; an error means it could not start. The helper it runs ends later,
  // and `finished` gets its outcome on the main loop.
  std::function<framework::Result<void>(std::function<void(framework::Result<void>)> finished)> register_url_scheme;
  // Launch mode.
  std::function<void(bool relaunched_after_update)> decide_launch_mode;
};

std::vector<SetupStep> setup_steps(const SetupSeams& seams);

// The bundle types whose copies register the URL scheme themselves (package installs do it
// through the package).
bool registers_url_scheme(shell::BundleType bundle);

// Runs the steps in order. The first step that ends setup stops the run with its error.
framework::Result<void> run_setup_steps(const std::vector<SetupStep>& steps, SetupRun& run);

}  // namespace pellory::lib
