/*
 * Supplies the intervals of the automatic checks and decides whether one is due. It keeps no
 * state: the caller passes in the last check and both clock readings.
 */
#include "updater/schedule.hpp"

#include <cstdio>
#include <cstdlib>

namespace pellory::updater {

CheckSchedule check_schedule() {
  CheckSchedule schedule;
#ifdef PELLORY_TEST_BUILD
  if (const char* text = std::getenv("PELLORY_TEST_UPDATE_SCHEDULE")) {
    long first = 0, wake = 0, success = 0, failure = 0;
    // All four numbers must be present and in range, or the defaults stay whole. Only the first
    // delay may be 0.
    if (std::sscanf(text, "%ld,%ld,%ld,%ld", &first, &wake, &success, &failure) == 4 && first >= 0 && wake > 0 &&
        success > 0 && failure > 0)
      schedule = {std::chrono::seconds(first), std::chrono::seconds(wake), std::chrono::seconds(success),
                  std::chrono::seconds(failure)};
  }
#endif
  return schedule;
}

bool check_due(const std::optional<LastCheck>& last, std::chrono::steady_clock::time_point now,
               std::chrono::system_clock::time_point wall_now, const CheckSchedule& schedule) {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  if (!last) return true;
  auto monotonic = now > last->at ? duration_cast<seconds>(now - last->at) : seconds(0);
  auto wall = wall_now > last->wall ? duration_cast<seconds>(wall_now - last->wall) : seconds(0);
  // The monotonic clock can stand still during suspend and the wall clock can be set back, so the
  // larger counts: 3600 s monotonic and 25200 s wall reach the 21600 s interval.
  auto elapsed = std::max(monotonic, wall);
  return elapsed >= (last->failed ? schedule.after_failure : schedule.after_success);
}

}  // namespace pellory::updater
