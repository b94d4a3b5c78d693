/*
 * Runs the start-up sequence against fake seams and checks the order of the calls, the effect of a
 * failing step and the steps that an install kind or policy leaves out. Recorder supplies seams
 * that note their name and return a chosen value or error, and its run() builds the steps from
 * them and executes them with a fresh state. The tests then compare the recorded calls with the
 * full list or with its beginning. LogCapture listens on the loggers during a run, so it has to
 * exist before the run starts.
 */
#include "lib/setup_steps.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::lib {
namespace {

using shell::BundleType;

// Collects what the given targets log while it lives.
class LogCapture {
 public:
  // Adds one sink to the existing loggers, which go on writing to their own sinks as well. The
  // sink list of a logger is changed without a lock, so nothing else may be logging to these
  // targets at that moment.
  explicit LogCapture(std::vector<std::string> targets) : targets_(std::move(targets)) {
    // A single sink serves all targets, so lines from different loggers stay in the order they
    // were written. Beyond 256 lines the oldest are overwritten.
    sink_ = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
    // Logger name, level and text only; a time stamp would make exact comparison impossible.
    sink_->set_pattern("[%n] [%l] %v");
    for (const auto& t : targets_) framework::logger(t)->sinks().push_back(sink_);
  }
  // The loggers outlive this object. Without the removal they would keep the sink alive and go on
  // filling it in later tests.
  ~LogCapture() {
    for (const auto& t : targets_) {
      auto& sinks = framework::logger(t)->sinks();
      sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
    }
  }
  // Each formatted entry ends with the platform's line ending, one or two characters, which is
  // stripped so that tests can compare plain text.
  std::vector<std::string> lines() const {
    auto lines = sink_->last_formatted();
    for (auto& l : lines)
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
    return lines;
  }

 private:
  std::vector<std::string> targets_;
  std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
};

// Seams that record each call and fail where a test says so.
struct Recorder {
  std::vector<std::string> calls;
  std::map<std::string, std::string> failures;  // seam name -> error text
  // The next three fields are the answers the seams give. The defaults describe a run in which no
  // step is left out.
  BundleType bundle = BundleType::None;
  bool policy = false;
  bool marker = false;
  // Optional, so that a seam that was never called can be told from one called with false.
  std::optional<bool> replayed_with_relaunch;
  std::optional<bool> launch_mode_relaunch;
  // The two arguments of settle_update_stage, in order: disabled by policy, managed by a package.
  std::optional<std::pair<bool, bool>> settled;

  // Shared by the seams that can fail. A seam without an entry in failures succeeds.
  framework::Result<void> outcome(const std::string& name) {
    // Recorded before the failure is looked up, so a failing seam appears in calls too; the test
    // of ending failures counts on that.
    calls.push_back(name);
    if (auto it = failures.find(name); it != failures.end())
      return framework::make_error(framework::ErrorKind::failed, it->second);
    return {};
  }

  // The closures keep a pointer to this object, so the Recorder has to stay alive and in place for
  // as long as the seams or the steps built from them are used.
  SetupSeams seams() {
    SetupSeams s;
    s.manage_updates = [this] { calls.push_back("manage_updates"); };
    s.bundle_type = [this] {
      calls.push_back("bundle_type");
      return bundle;
    };
    s.log_feed_entries = [this](BundleType) { calls.push_back("log_feed_entries"); };
    s.updates_disabled_by_policy = [this] {
      calls.push_back("updates_disabled_by_policy");
      return policy;
    };
    s.settle_update_stage = [this](bool p, bool m) {
      calls.push_back("settle_update_stage");
      settled = {p, m};
    };
    s.add_updates_item_to_app_menu = [this] { return outcome("add_updates_item_to_app_menu"); };
    s.register_updates_menu_listener = [this] { calls.push_back("register_updates_menu_listener"); };
    s.start_update_checks = [this] { return outcome("start_update_checks"); };
    s.read_relaunch_marker = [this] {
      calls.push_back("read_relaunch_marker");
      return marker;
    };
    s.build_tray = [this] { return outcome("build_tray"); };
    s.mark_tray_shown = [this] { calls.push_back("mark_tray_shown"); };
    s.register_quick_add_shortcut = [this] { return outcome("register_quick_add_shortcut"); };
    s.url_scheme = "pellory";
    s.replay_launch_links = [this](bool relaunched) {
      calls.push_back("replay_launch_links");
      replayed_with_relaunch = relaunched;
    };
    // The argument is ignored; only the call and its outcome matter here.
    s.register_url_scheme = [this](auto) { return outcome("register_url_scheme"); };
    s.decide_launch_mode = [this](bool relaunched) {
      calls.push_back("decide_launch_mode");
      launch_mode_relaunch = relaunched;
    };
    return s;
  }

  // The run state is new each time, but calls is not cleared, so tests use a new Recorder for each
  // run.
  framework::Result<void> run() {
    SetupRun state;
    return run_setup_steps(setup_steps(seams()), state);
  }
};

// Fifteen calls come from thirteen steps, so positions in this list do not match positions in the
// step table. It describes a run in which no step is skipped.
const std::vector<std::string> every_call_in_order = {
    "manage_updates",
    "bundle_type",
    "log_feed_entries",
    "updates_disabled_by_policy",
    "settle_update_stage",
    "add_updates_item_to_app_menu",
    "register_updates_menu_listener",
    "start_update_checks",
    "read_relaunch_marker",
    "build_tray",
    "mark_tray_shown",
    "register_quick_add_shortcut",
    "replay_launch_links",
    "register_url_scheme",
    "decide_launch_mode",
};

TEST(SetupSteps, ThirteenStepsInTheirOrderWithTheirFailureRule) {
  struct Expected {
    const char* name;
    OnFailure rule;
  };
  const std::vector<Expected> table = {
      {"manage update state", OnFailure::cannot_fail},
      {"read bundle type", OnFailure::cannot_fail},
      {"read update policy", OnFailure::cannot_fail},
      {"add updates item to the app menu", OnFailure::ends_setup},
      {"register updates menu listener", OnFailure::cannot_fail},
      {"start automatic update checks", OnFailure::logged},
      {"read relaunch marker", OnFailure::cannot_fail},
      {"build tray", OnFailure::ends_setup},
      {"mark tray shown", OnFailure::cannot_fail},
      {"register quick-add shortcut", OnFailure::logged},
      {"replay launch links", OnFailure::cannot_fail},
      {"register url scheme", OnFailure::logged},
      {"decide launch mode", OnFailure::cannot_fail},
  };
  Recorder r;
  auto steps = setup_steps(r.seams());
  // Ends the test on a mismatch, because the loop indexes both lists by the same number.
  ASSERT_EQ(steps.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(steps[i].name, table[i].name) << "step " << i + 1;
    EXPECT_EQ(steps[i].on_failure, table[i].rule) << "step " << i + 1 << " " << table[i].name;
  }
}

TEST(SetupSteps, ASuccessfulRunCallsEverySeamInOrder) {
  Recorder r;
  ASSERT_TRUE(r.run());
  EXPECT_EQ(r.calls, every_call_in_order);
}

TEST(SetupSteps, FailuresThatEndStartUpStopAtTheirStepWithTheirError) {
  for (const std::string seam : {"add_updates_item_to_app_menu", "build_tray"}) {
    Recorder r;
    r.failures[seam] = "no such item";
    auto result = r.run();
    ASSERT_FALSE(result) << seam;
    // The error reaches the caller unchanged, with no step name put in front.
    EXPECT_EQ(result.error().message, "no such item");
    // Nothing after the failing step runs.
    auto at = std::find(every_call_in_order.begin(), every_call_in_order.end(), seam);
    // The end is one past the failing seam, so that seam is included. For build_tray this gives
    // the first ten calls, ending with build_tray itself.
    std::vector<std::string> expected(every_call_in_order.begin(), at + 1);
    EXPECT_EQ(r.calls, expected) << seam;
  }
}

TEST(SetupSteps, LoggedFailuresWriteTheirLineAndStartUpGoesOn) {
  struct Case {
    std::string seam;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"start_update_checks", "[pellory_desktop_lib::updater] [error] could not start automatic update checks: boom"},
      {"register_quick_add_shortcut",
       "[pellory_desktop_lib::shell] [warning] could not register the Ctrl+Space quick-add shortcut: boom"},
      {"register_url_scheme",
       "[pellory_desktop_lib::deep_link] [warning] could not register the pellory:// scheme: boom"},
  };
  for (const auto& c : cases) {
    // All three targets are watched in each case, so a line sent to the wrong logger, or an
    // additional one, fails the comparison.
    LogCapture logs({log_targets::updater, log_targets::shell, log_targets::deep_link});
    Recorder r;
    r.failures[c.seam] = "boom";
    ASSERT_TRUE(r.run()) << c.seam;
    EXPECT_EQ(r.calls, every_call_in_order) << c.seam;
    EXPECT_EQ(logs.lines(), std::vector<std::string>{c.line}) << c.seam;
  }
}

TEST(SetupSteps, AllLoggedFailuresTogetherStillReachTheLaunchMode) {
  LogCapture logs({log_targets::updater, log_targets::shell, log_targets::deep_link});
  Recorder r;
  r.failures = {{"start_update_checks", "a"}, {"register_quick_add_shortcut", "b"}, {"register_url_scheme", "c"}};
  ASSERT_TRUE(r.run());
  // The last step is reached although three earlier ones failed, each leaving one line.
  EXPECT_EQ(r.calls.back(), "decide_launch_mode");
  EXPECT_EQ(logs.lines().size(), 3u);
}

TEST(SetupSteps, InstallKindAndPolicyDecideChecksAndSchemeRegistration) {
  struct Case {
    BundleType bundle;
    bool policy;
    bool checks_start;
    bool scheme_registered;
    bool package_managed;
  };
  // Policy stops only the update checks. Msi skips only the scheme registration, while Deb and Rpm
  // skip both and count as package managed. With None and a policy, the checks stay off but the
  // scheme is still registered.
  const std::vector<Case> cases = {
      {BundleType::None, false, true, true, false}, {BundleType::AppImage, false, true, true, false},
      {BundleType::Nsis, false, true, true, false}, {BundleType::Msi, false, true, false, false},
      {BundleType::Deb, false, false, false, true}, {BundleType::Rpm, false, false, false, true},
      {BundleType::None, true, false, true, false}, {BundleType::Deb, true, false, false, true},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.bundle = c.bundle;
    r.policy = c.policy;
    ASSERT_TRUE(r.run());
    // Exactly one call counts as called, so a seam run twice is reported as well.
    auto called = [&](const char* name) { return std::count(r.calls.begin(), r.calls.end(), name) == 1; };
    std::string what = std::string(shell::bundle_type_name(c.bundle)) + (c.policy ? " +policy" : "");
    EXPECT_EQ(called("start_update_checks"), c.checks_start) << what;
    EXPECT_EQ(called("register_url_scheme"), c.scheme_registered) << what;
    // Must hold before the optional is read on the next line.
    ASSERT_TRUE(r.settled) << what;
    EXPECT_EQ(*r.settled, std::make_pair(c.policy, c.package_managed)) << what;
  }
}

TEST(SetupSteps, TheRelaunchMarkerReachesLaunchLinksAndLaunchMode) {
  for (bool marker : {false, true}) {
    Recorder r;
    r.marker = marker;
    ASSERT_TRUE(r.run());
    // An empty optional is unequal to false, so the round with no marker still proves that the
    // seam was called.
    EXPECT_EQ(r.replayed_with_relaunch, marker);
    EXPECT_EQ(r.launch_mode_relaunch, marker);
  }
}

}  // namespace
}  // namespace pellory::lib
