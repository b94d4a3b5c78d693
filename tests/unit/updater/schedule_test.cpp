/*
 * Checks when the next update check is due. check_due gets the last check, the current time on
 * both clocks and the schedule; the rows show that enough elapsed time on either clock makes a
 * check due, and that a failure shortens the wait from 6 hours to 30 minutes.
 */
#include <gtest/gtest.h>

#include "updater/schedule.hpp"

using namespace std::chrono;
using pellory::updater::check_due;
using pellory::updater::CheckSchedule;
using pellory::updater::LastCheck;

TEST(CheckDue, NoCheckYetIsDue) {
  EXPECT_TRUE(check_due(std::nullopt, steady_clock::now(), system_clock::now(), CheckSchedule{}));
}

TEST(CheckDue, BoundaryTable) {
  // Arbitrary starting points to which the rows add their offsets, far enough from zero that the
  // negative ones still give positive times.
  const steady_clock::time_point at{hours(1000)};
  const system_clock::time_point wall{hours(400000)};
  // The two clocks cover for each other: in the suspend row the monotonic clock shows 60 s, but
  // the wall clock's 21660 s pass the 21600 s limit. With the wall clock set back a day, 21600 s
  // of monotonic time still suffice.
  struct Case {
    const char* what;
    bool failed;
    milliseconds monotonic;   // now - at
    milliseconds wall_clock;  // wall now - wall
    bool due;
  } cases[] = {
      {"just checked", false, 0ms, 0ms, false},
      {"one second short of 6 h", false, seconds(21599), seconds(21599), false},
      {"6 h less a fraction of a second", false, seconds(21600) - 1ms, seconds(21600) - 1ms, false},
      {"exactly 6 h", false, seconds(21600), seconds(21600), true},
      {"6 h 5 min", false, seconds(21900), seconds(21900), true},
      {"after a failure: 29 min 59 s", true, seconds(1799), seconds(1799), false},
      {"after a failure: exactly 30 min", true, seconds(1800), seconds(1800), true},
      {"30 min after a success is not enough", false, seconds(1800), seconds(1800), false},
      {"wall clock set back a day, 6 h monotonic", false, seconds(21600), -hours(24), true},
      {"wall clock set back a day, 5 h monotonic", false, hours(5), -hours(19), false},
      {"wall clock moved forward 6 h (suspend)", false, seconds(60), seconds(21660), true},
      {"monotonic behind (restored state), wall short", false, -seconds(10), seconds(100), false},
      {"both behind", true, -seconds(5), -seconds(5), false},
  };
  for (const auto& c : cases) {
    LastCheck last{at, wall, c.failed};
    EXPECT_EQ(check_due(last, at + c.monotonic, wall + c.wall_clock, CheckSchedule{}), c.due) << c.what;
  }
}

TEST(CheckDue, ReleaseScheduleConstants) {
  CheckSchedule s;
  EXPECT_EQ(s.first_delay, seconds(15));
  EXPECT_EQ(s.wake_interval, seconds(300));
  EXPECT_EQ(s.after_success, seconds(21600));
  EXPECT_EQ(s.after_failure, seconds(1800));
}
