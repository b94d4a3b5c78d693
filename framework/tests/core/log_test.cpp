/*
 * Points logging at a separate folder for each test, writes records through named loggers and
 * reads the files back. The configuration is shared by the whole process, so each test that writes
 * records configures it again, and the logs must be flushed before a file is read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "framework/log.hpp"

namespace fs = std::filesystem;

namespace {

fs::path fresh_dir(const char* name) {
  // The process id keeps parallel runs apart, and removing the folder clears leftovers of an
  // earlier process with the same id. The folder is not created again here, so configure_logging
  // has to do that.
  auto dir = fs::temp_directory_path() / ("framework-log-" + std::to_string(::getpid())) / name;
  fs::remove_all(dir);
  return dir;
}

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

framework::LogSettings settings(const fs::path& dir) {
  framework::LogSettings s;
  s.directory = dir;
  s.file_name = "app.log";
  s.to_stdout = false;
  return s;
}

TEST(Logging, RecordLayoutTargetsAndLevel) {
  auto dir = fresh_dir("layout");
  ASSERT_TRUE(framework::configure_logging(settings(dir)));
  EXPECT_EQ(framework::log_file_path(), dir / "app.log");
  framework::logger("demo_lib")->info("started");
  framework::logger("demo_lib::shell")->warn("could not toggle: gone");
  framework::logger("demo_lib::shell")->debug("loading page");
  framework::flush_logs();
  const std::string text = read(dir / "app.log");
  // regex_match must cover the whole text, so a third record or any change of layout fails the
  // test.
  const std::regex line(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z\[demo_lib\]\[INFO\] started\n)"
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z\[demo_lib::shell\]\[WARN\] could not toggle: gone\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  EXPECT_EQ(text.find("loading page"), std::string::npos);
}

TEST(Logging, TimesAreUtc) {
  auto dir = fresh_dir("utc");
  ::setenv("TZ", "Pacific/Kiritimati", 1);  // UTC+14: local and UTC dates differ most of the day
  ::tzset();
  ASSERT_TRUE(framework::configure_logging(settings(dir)));
  framework::logger("demo_lib")->info("tick");
  framework::flush_logs();
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char hour[8];
  // Comparing the hour is enough: at 10:30 UTC the local clock shows 00:30 on the next day, so
  // "T10:" is found only if the record uses UTC.
  std::strftime(hour, sizeof hour, "T%H:", &utc);
  EXPECT_NE(read(dir / "app.log").find(hour), std::string::npos) << read(dir / "app.log");
  ::unsetenv("TZ");
  ::tzset();
}

TEST(Logging, RotatesAtTheSizeLimitAndKeepsThreeFiles) {
  auto dir = fresh_dir("rotate");
  ASSERT_TRUE(framework::configure_logging(settings(dir)));
  const std::string filler(1000, 'x');
  // Each record is over 1000 bytes, so 5000 of them exceed 5 MB, more than the current file and
  // three rotated ones can hold at 1,000,000 bytes each. The oldest records must go, while number
  // 4999 stays in app.log.
  for (int i = 0; i < 5000; ++i) framework::logger("demo_lib")->info("{} {}", i, filler);
  framework::flush_logs();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
    EXPECT_LE(fs::file_size(entry.path()), 1'000'000u) << entry.path();
  }
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"app.1.log", "app.2.log", "app.3.log", "app.log"}));
  EXPECT_NE(read(dir / "app.log").find("4999 "), std::string::npos);
}

TEST(Logging, LoggersTakenBeforeConfigurationFollowIt) {
  // This logger exists before the file is configured, so it must not stay bound to the earlier
  // output.
  auto early = framework::logger("early_target");
  auto dir = fresh_dir("early");
  ASSERT_TRUE(framework::configure_logging(settings(dir)));
  early->info("after switch");
  framework::flush_logs();
  EXPECT_NE(read(dir / "app.log").find("[early_target][INFO] after switch"), std::string::npos);
}

TEST(Logging, UnwritableFolderIsAnError) {
  framework::LogSettings s;
  // The proc file system refuses new directories even to root, so the failure does not depend on
  // who runs the test.
  s.directory = "/proc/framework-cannot-create";
  s.file_name = "app.log";
  auto result = framework::configure_logging(s);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, framework::ErrorKind::io);
}

}  // namespace
