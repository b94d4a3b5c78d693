/*
 * Checks when an update policy turns updates off, first on JSON text passed straight to
 * policy_disables_updates, then on files given to read_update_policy. In these cases it takes a
 * positive integer in the unsigned 32-bit range, and a broken, absent or unreadable policy leaves
 * updates on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "updater/policy.hpp"

using pellory::updater::policy_disables_updates;
using pellory::updater::read_update_policy;

// The upper edge is 2^32 - 1: 4294967295 disables updates and 4294967296 does not. The type counts
// as well, so 1.0, true and "1" are refused although 1 is accepted, and the key is case-sensitive.
TEST(PolicyValue, Table) {
  struct Case {
    const char* document;
    bool disables;
  } cases[] = {
      {R"({"DisableUpdates": 1})", true},
      {R"({"DisableUpdates": 7})", true},
      {R"({"DisableUpdates": 4294967295})", true},
      {R"({"DisableUpdates": 4294967296})", false},
      {R"({"DisableUpdates": 18446744073709551615})", false},
      {R"({"DisableUpdates": 0})", false},
      {R"({"DisableUpdates": -1})", false},
      {R"({"DisableUpdates": "1"})", false},
      {R"({"DisableUpdates": true})", false},
      {R"({"DisableUpdates": 1.0})", false},
      {R"({"DisableUpdates": null})", false},
      {R"({"DisableUpdates": [1]})", false},
      {R"({"disableupdates": 1})", false},
      {R"({})", false},
      {R"([1])", false},
      {R"(1)", false},
      {"", false},
      {"{not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(policy_disables_updates(c.document), c.disables) << c.document;
}

TEST(PolicyFile, MissingFileLeavesUpdatesOn) {
  EXPECT_FALSE(read_update_policy("/nonexistent-folder-for-test/policy.json"));
}

TEST(PolicyFile, ReadsTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("policy-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / "policy.json";
  // The temporary stream is flushed and closed at the end of the statement, so the read on the
  // next line sees the whole document.
  std::ofstream(file) << R"({"DisableUpdates": 1})";
  EXPECT_TRUE(read_update_policy(file));
  std::ofstream(file) << R"({"DisableUpdates": 0})";
  EXPECT_FALSE(read_update_policy(file));
  // A folder where the file should be is a read error: updates stay on.
  std::filesystem::remove(file);
  std::filesystem::create_directories(file);
  EXPECT_FALSE(read_update_policy(file));
  std::filesystem::remove_all(dir);
}
