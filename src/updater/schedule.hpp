#pragma once
// When the automatic checks run. The rule is a pure function of the last check and the two
// clocks, so its boundaries can be tested without waiting.
#include <chrono>
#include <optional>

#include "updater/update_state.hpp"

namespace pellory::updater {

struct CheckSchedule {
  std::chrono::seconds first_delay{15};
  std::chrono::seconds wake_interval{300};
  std::chrono::seconds after_success{21600};
  std::chrono::seconds after_failure{1800};
};

// The release schedule; a test build may shorten it through PELLORY_TEST_UPDATE_SCHEDULE
// ("first,wake,success,failure" in seconds). Release builds have no such switch.
CheckSchedule check_schedule();

// Due when nothing was checked yet, or when the larger of the monotonic and the wall-clock time
// since the last check (each taken as 0 when the clock is behind) reaches the interval for how
// that check ended, counted in whole seconds.
bool check_due(const std::optional<LastCheck>& last, std::chrono::steady_clock::time_point now,
               std::chrono::system_clock::time_point wall_now, const CheckSchedule& schedule);

}  // namespace pellory::updater
