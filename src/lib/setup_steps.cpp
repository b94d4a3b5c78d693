/*
 * Builds the setup steps from the seams and runs them. Steps share no state but the SetupRun:
 * early ones write the bundle type, the policy and the relaunch flag, and later ones read them, so
 * the order of the list is part of its logic. The runner knows nothing of single steps and acts
 * only on each step's failure rule.
 */
#include "lib/setup_steps.hpp"

#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::lib {
namespace {

std::string scheme_failure_prefix(const std::string& scheme) {
  return "could not register the " + scheme + ":// scheme: ";
}

// Wraps a body without a result as a step that reports success each time, which is why the log
// fields can stay empty. An exception from the body is not caught here or in the runner.
SetupStep quiet(std::string name, std::function<void(SetupRun&)> body) {
  return SetupStep{std::move(name),
                   OnFailure::cannot_fail,
                   spdlog::level::off,
                   "",
                   "",
                   [body = std::move(body)](SetupRun& run) -> framework::Result<void> {
                     body(run);
                     return {};
                   }};
}

}  // namespace

bool registers_url_scheme(shell::BundleType bundle) {
  using shell::BundleType;
  return bundle == BundleType::Nsis || bundle == BundleType::AppImage || bundle == BundleType::None;
}

// Each step captures its own copy of the seams, so the list stays usable after the argument is
// gone.
std::vector<SetupStep> setup_steps(const SetupSeams& s) {
  std::vector<SetupStep> steps;
  steps.push_back(quiet("manage update state", [s](SetupRun&) { s.manage_updates(); }));
  steps.push_back(quiet("read bundle type", [s](SetupRun& run) {
    run.bundle = s.bundle_type();
    // Deb and Rpm give true; AppImage, for example, gives false. The policy step and the update
    // checks rely on this value.
    run.package_managed = run.bundle == shell::BundleType::Deb || run.bundle == shell::BundleType::Rpm;
    s.log_feed_entries(run.bundle);
  }));
  // Has to follow the bundle step: before it, package_managed still has its default of false, and
  // a deb copy would be settled as one that is not package managed.
  steps.push_back(quiet("read update policy", [s](SetupRun& run) {
    run.updates_disabled_by_policy = s.updates_disabled_by_policy();
    s.settle_update_stage(run.updates_disabled_by_policy, run.package_managed);
  }));
  steps.push_back(SetupStep{"add updates item to the app menu", OnFailure::ends_setup, spdlog::level::off, "", "",
                            [s](SetupRun&) { return s.add_updates_item_to_app_menu(); }});
  steps.push_back(quiet("register updates menu listener", [s](SetupRun&) { s.register_updates_menu_listener(); }));
  steps.push_back(SetupStep{"start automatic update checks", OnFailure::logged, spdlog::level::err,
                            log_targets::updater,
                            "could not start automatic update checks: ", [s](SetupRun& run) -> framework::Result<void> {
                              // Either flag alone is enough to skip the checks. The skip counts as
                              // success, so nothing is logged.
                              if (run.updates_disabled_by_policy || run.package_managed) return {};
                              return s.start_update_checks();
                            }});
  // Must come before the link replay and the launch-mode decision, which would otherwise both see
  // the default, false.
  steps.push_back(
      quiet("read relaunch marker", [s](SetupRun& run) { run.relaunched_after_update = s.read_relaunch_marker(); }));
  steps.push_back(SetupStep{"build tray", OnFailure::ends_setup, spdlog::level::off, "", "",
                            [s](SetupRun&) { return s.build_tray(); }});
  // Reached only when the tray was built, since a failed build ends setup. The launch-mode step
  // asks whether the icon is shown, so it has to come later.
  steps.push_back(quiet("mark tray shown", [s](SetupRun&) { s.mark_tray_shown(); }));
  steps.push_back(SetupStep{"register quick-add shortcut", OnFailure::logged, spdlog::level::warn, log_targets::shell,
                            "could not register the Ctrl+Space quick-add shortcut: ", [s](SetupRun&) {
                              return s.register_quick_add_shortcut();
                            }});
  steps.push_back(
      quiet("replay launch links", [s](SetupRun& run) { s.replay_launch_links(run.relaunched_after_update); }));
  steps.push_back(SetupStep{"register url scheme", OnFailure::logged, spdlog::level::warn, log_targets::deep_link,
                            scheme_failure_prefix(s.url_scheme), [s](SetupRun& run) -> framework::Result<void> {
                              if (!registers_url_scheme(run.bundle)) return {};
                              // Failures arrive by two routes: one that prevents the start is
                              // returned and logged by the runner, while the helper's outcome is
                              // logged by this callback. It owns a copy of the scheme because it
                              // may run after the steps are destroyed.
                              return s.register_url_scheme(
                                  [scheme = s.url_scheme](const framework::Result<void>& done) {
                                    auto log = framework::logger(log_targets::deep_link);
                                    if (done)
                                      log->info("registered as the default handler of {}:// links", scheme);
                                    else
                                      log->warn("{}{}", scheme_failure_prefix(scheme), done.error().message);
                                  });
                            }});
  steps.push_back(
      quiet("decide launch mode", [s](SetupRun& run) { s.decide_launch_mode(run.relaunched_after_update); }));
  return steps;
}

// Steps that already ran are not undone when a later one ends setup; `run` then keeps the values
// written so far.
framework::Result<void> run_setup_steps(const std::vector<SetupStep>& steps, SetupRun& run) {
  for (const auto& step : steps) {
    auto done = step.run(run);
    if (done) continue;
    switch (step.on_failure) {
      case OnFailure::ends_setup:
        // Not logged here: the caller gets the error and has to report it.
        return std::move(done).error();
      case OnFailure::logged:
        framework::logger(step.log_target)->log(step.level, "{}{}", step.log_prefix, done.error().message);
        break;
      // An error from a step with this rule would be passed over without a log line.
      case OnFailure::cannot_fail:
        break;
    }
  }
  return {};
}

}  // namespace pellory::lib
