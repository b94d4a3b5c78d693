/*
 * Checks the marker that tells a starting program it was relaunched after an update. Two tables
 * cover the pure steps, trimming the text and comparing versions; the fixture tests then run
 * read_relaunch_marker_at on real files and look at its answer, at what is left on disk and in
 * some cases at the log. A small regular marker file is used up by one read, whether or not its
 * version matches.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "log_capture.hpp"
#include "updater/relaunch_marker.hpp"
#include "names/log_targets.hpp"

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

// Build metadata does not count, so 0.3.0+build.9 names 0.3.0, but the pre-release 0.3.0-rc.1 is a
// different version. An incomplete version such as 0.3 is not padded to 0.3.0.
TEST(MarkerVersion, ComparedAsVersions) {
  EXPECT_TRUE(marker_names_version("0.3.0", "0.3.0"));
  EXPECT_TRUE(marker_names_version("0.3.0+build.9", "0.3.0"));
  EXPECT_FALSE(marker_names_version("0.3.0", "0.2.0"));
  EXPECT_FALSE(marker_names_version("0.3.0-rc.1", "0.3.0"));
  EXPECT_FALSE(marker_names_version("", "0.3.0"));
  EXPECT_FALSE(marker_names_version("0.3", "0.3.0"));
}

// Gives a test its own folder, named after the process id and the test name, so runs side by side
// cannot see one another's marker. path_ is just a name at first: no marker exists until a test
// calls write() or creates something there.
class MarkerFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("marker-test-" + std::to_string(::getpid()) +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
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

// Anything at the marker's path that is not a regular file is reported and left exactly as it is.
TEST_F(MarkerFile, NonFilesAreReportedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  // The pipe has no writer, so an ordinary blocking open for reading would hang the test; the type
  // has to be found out first. The link's target holds a matching version, so following the link
  // would report a relaunch.
  const std::vector<Case> cases = {
      {"empty folder", [](const auto& p) { std::filesystem::create_directory(p); }, "it is a folder, not a file"},
      {"folder with a file",
       [](const auto& p) {
         std::filesystem::create_directory(p);
         std::ofstream(p / "0.3.0") << "0.3.0";
       },
       "it is a folder, not a file"},
      {"pipe", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is not a regular file"},
      {"link to a file",
       [this](const auto& p) {
         std::ofstream(dir_ / "target") << "0.3.0";
         std::filesystem::create_symlink(dir_ / "target", p);
       },
       "it is a symbolic link, not a file"},
  };
  auto listing = [this] {
    std::vector<std::string> names;
    // symlink_status does not follow links, so a link is not listed through; whatever is not a
    // real folder yields an empty list.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path_)))
      for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    return names;
  };
  for (const auto& c : cases) {
    // Deletes a link itself and not its target, and does nothing on the first round, when the path
    // does not exist yet.
    std::filesystem::remove_all(path_);
    c.make(path_);
    const auto type = std::filesystem::symlink_status(path_).type();
    const auto before = listing();
    LogCapture log(pellory::log_targets::updater);
    EXPECT_FALSE(read_relaunch_marker_at(path_, "0.3.0")) << c.what;
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{std::string("[warning] could not read the relaunch marker: ") + c.reason})
        << c.what;
    EXPECT_EQ(std::filesystem::symlink_status(path_).type(), type) << c.what;
    EXPECT_EQ(listing(), before) << c.what;
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ / "target"));
}

TEST_F(MarkerFile, OversizedFileIsNoMarker) {
  // With a limit of 4096 this writes 5 + 4096 = 4101 bytes. Trimmed, they would read 0.3.0 and
  // match, so the size alone makes the answer false.
  write("0.3.0" + std::string(pellory::updater::max_marker_bytes, ' '));
  LogCapture log(pellory::log_targets::updater);
  EXPECT_FALSE(read_relaunch_marker_at(path_, "0.3.0"));
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"[warning] could not read the relaunch marker: it is larger than 4096 bytes"});
}
