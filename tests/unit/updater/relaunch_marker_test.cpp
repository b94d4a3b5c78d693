#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "updater/relaunch_marker.hpp"

using pellory::updater::marker_names_version;
using pellory::updater::read_relaunch_marker_at;
using pellory::updater::trim_marker_text;

TEST(MarkerTrim, Table) {
  struct Case {
    std::string text;
    std::optional<std::string> trimmed;
  } cases[] = {
      {"0.3.0", "0.3.0"},
      {"0.3.0\n", "0.3.0"},
      {"0.3.0\r\n", "0.3.0"},
      {"  0.3.0  ", "0.3.0"},
      {"\t0.3.0\v\f", "0.3.0"},
      {"\u00A00.3.0\u3000", "0.3.0"},
      {"\u20280.3.0\u2029\u0085", "0.3.0"},
      {"\u200B0.3.0", "\u200B0.3.0"},  // zero-width space is not White_Space
      {"0.3 .0", "0.3 .0"},
      {"", ""},
      {" \n ", ""},
      {std::string("0.3.0\xff", 6), std::nullopt},
      {std::string("\xc3\x28", 2), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_marker_text(c.text), c.trimmed) << c.text;
}

TEST(MarkerVersion, ComparedAsVersions) {
  EXPECT_TRUE(marker_names_version("0.3.0", "0.3.0"));
  EXPECT_TRUE(marker_names_version("0.3.0+build.9", "0.3.0"));
  EXPECT_FALSE(marker_names_version("0.3.0", "0.2.0"));
  EXPECT_FALSE(marker_names_version("0.3.0-rc.1", "0.3.0"));
  EXPECT_FALSE(marker_names_version("", "0.3.0"));
  EXPECT_FALSE(marker_names_version("0.3", "0.3.0"));
}

class MarkerFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("marker-test-" + std::to_string(::getpid()) + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "relaunch-after-update";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
  std::filesystem::path dir_, path_;
};

TEST_F(MarkerFile, MatchingMarkerIsARelaunchAndIsDeleted) {
  write("0.3.0\n");
  EXPECT_TRUE(read_relaunch_marker_at(path_, "0.3.0"));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(MarkerFile, OtherVersionIsIgnoredAndDeleted) {
  write("0.3.0");
  EXPECT_FALSE(read_relaunch_marker_at(path_, "0.2.0"));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(MarkerFile, NotUtf8IsDeletedAfterItsWarning) {
  write(std::string("0.3.0\xfe", 6));
  EXPECT_FALSE(read_relaunch_marker_at(path_, "0.3.0"));
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(MarkerFile, NoMarkerIsNoRelaunch) { EXPECT_FALSE(read_relaunch_marker_at(path_, "0.3.0")); }
