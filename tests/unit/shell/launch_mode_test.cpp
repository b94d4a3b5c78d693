/*
 * Checks how the command line decides the way the program starts. The first table feeds argument
 * lists to the switch matcher, the second adds the relaunch flag and the tray state to reach a
 * launch mode, and the last test reads the real command line of the test process. The tests share
 * no state.
 */
#include "shell/launch_mode.hpp"

#include <errno.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellory::shell {
namespace {

using Args = std::vector<std::string>;

TEST(AutostartSwitch, MatchesOnlyTheWholeArgumentByteForByte) {
  struct Case {
    Args args;
    bool expected;
  };
  // The switch has 11 bytes, so the explicit length 13 keeps the embedded NUL and the x after it;
  // built from a plain C string, that argument would end at the NUL and equal the switch.
  const std::vector<Case> cases = {
      {{}, false},
      {{"--autostart"}, true},
      {{"pellory://x", "--autostart"}, true},
      {{"--Autostart"}, false},
      {{"-autostart"}, false},
      {{"--autostart=1"}, false},
      {{"--autostart "}, false},
      {{" --autostart"}, false},
      {{"--autostar"}, false},
      {{std::string("--autostart\0x", 13)}, false},
      {{"--AUTOSTART"}, false},
      {{"autostart"}, false},
      // Not valid UTF-8: never the switch, and looking at it must not fail.
      {{"--autostart\xff"}, false},
      {{"\xc3\x28", "\xff\xfe"}, false},
      {{"\xff", "--autostart"}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_autostart_switch(c.args), c.expected) << ::testing::PrintToString(c.args);
  }
}

TEST(LaunchMode, StaysInTheTrayOnlyAtLoginWithAShownIconAndNoRelaunch) {
  struct Case {
    Args args;
    bool relaunched;
    bool tray_shown;
    LaunchMode expected;
  };
  // A relaunch outranks a missing tray icon: with the switch and no icon, relaunched=true gives
  // ShowMain and relaunched=false gives ShowMainNoTray.
  const std::vector<Case> cases = {
      {{}, false, true, LaunchMode::ShowMain},
      {{"--autostart"}, false, true, LaunchMode::StayInTray},
      {{"--autostart"}, true, true, LaunchMode::ShowMain},
      {{"--autostart"}, false, false, LaunchMode::ShowMainNoTray},
      {{"--autostart"}, true, false, LaunchMode::ShowMain},
      {{"--autostart=1"}, false, true, LaunchMode::ShowMain},
      {{"pellory://auth/callback?code=x"}, false, true, LaunchMode::ShowMain},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_launch_mode(c.args, c.relaunched, c.tray_shown), c.expected)
        << ::testing::PrintToString(c.args) << " relaunched=" << c.relaunched << " tray=" << c.tray_shown;
  }
}

TEST(ProcessCommandLine, ReadsThisProcessWithTheProgramPathFirst) {
  auto line = process_command_line();
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.front(), program_invocation_name);
}

}  // namespace
}  // namespace pellory::shell
