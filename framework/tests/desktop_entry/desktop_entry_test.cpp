/*
 * Covers the desktop entry files written for autostart and for URL schemes, from the quoting of a
 * single argument up to registration with the real xdg-mime. Tests that may touch files run with
 * the XDG folders redirected to a temporary root, so the user's own entries stay as they are.
 * Registration reports in two ways: a failure to start is the return value, while the helper's
 * outcome arrives through a callback that needs the main context to run.
 */
#include "framework/desktop_entry.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>
#include <optional>
#include <fstream>
#include <sstream>

#include "framework/autostart.hpp"
#include "framework/scheme_registration.hpp"

namespace framework {
namespace {

TEST(ExecQuoting, QuotesReservedCharactersAndEscapesInsideQuotes) {
  struct Case {
    std::string argument;
    std::optional<std::string> quoted;
  };
  // Reserved characters put the argument in quotes, and inside them the quote, backtick, dollar
  // and backslash are also escaped. A percent sign is doubled with or without quotes, since a
  // single one starts a field code. Newline and NUL have no valid form and give nullopt; the
  // explicit length 5 keeps the NUL inside the string.
  const std::vector<Case> cases = {
      {"--autostart", "--autostart"},
      {"/opt/app/bin/app", "/opt/app/bin/app"},
      {"", "\"\""},
      {"with space", "\"with space\""},
      {"a\"b", "\"a\\\"b\""},
      {"$HOME", "\"\\$HOME\""},
      {"`id`", "\"\\`id\\`\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"semi;colon", "\"semi;colon\""},
      {"100%", "100%%"},
      {"a b%u", "\"a b%%u\""},
      {"line\nbreak", std::nullopt},
      {std::string("nul\0x", 5), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop_entry::quote_exec_argument(c.argument), c.quoted) << c.argument;
  }
}

TEST(ExecQuoting, TheExecValueEscapesBackslashesOnceMore) {
  // The trailing %u is passed apart from the arguments and stays a live field code; as an argument
  // its percent sign would be doubled.
  auto line = desktop_entry::exec_line("/opt/My App/app", {"--autostart", "a\\b"}, "%u");
  ASSERT_TRUE(line);
  // Quoting gives "a\\b" (escaped inside quotes); the string value doubles each backslash again.
  EXPECT_EQ(*line, "\"/opt/My App/app\" --autostart \"a\\\\\\\\b\" %u");
  // One argument that cannot be quoted fails the whole line.
  EXPECT_FALSE(desktop_entry::exec_line("/bin/app", {"x\ny"}));
}

// Points XDG_CONFIG_HOME and XDG_DATA_HOME at a fresh folder for one test.
class TempXdg : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so it needs a writable array.
    char templ[] = "/tmp/fw-xdg-XXXXXX";
    root_ = mkdtemp(templ);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
  }
  static std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path root_;
};

TEST_F(TempXdg, AutostartEntryStartsTheProgramWithItsArguments) {
  autostart::Options options{"myapp", "My App", "/opt/my app/myapp", {"--autostart"}};
  // Checked before enabling, to show that the later true comes from the new entry.
  EXPECT_FALSE(autostart::is_enabled("myapp"));
  ASSERT_TRUE(autostart::enable(options));
  auto path = root_ / "config" / "autostart" / "myapp.desktop";
  EXPECT_EQ(autostart::entry_path("myapp"), path);
  EXPECT_TRUE(autostart::is_enabled("myapp"));
  auto text = read(path);
  EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
  // The newlines on both sides pin a complete line, so a longer key or value cannot match by
  // accident.
  EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
  EXPECT_NE(text.find("\nName=My App\n"), std::string::npos);
  EXPECT_NE(text.find("\nExec=\"/opt/my app/myapp\" --autostart\n"), std::string::npos) << text;
  ASSERT_TRUE(autostart::disable("myapp"));
  EXPECT_FALSE(autostart::is_enabled("myapp"));
  EXPECT_TRUE(autostart::disable("myapp"));  // already gone
}

TEST_F(TempXdg, AutostartRefusesUnusableInput) {
  // Each call has one fault: an id that would lead out of the autostart folder, a relative program
  // path, and an argument that Exec cannot carry.
  EXPECT_FALSE(autostart::enable({"../evil", "x", "/bin/x", {}}));
  EXPECT_FALSE(autostart::enable({"ok", "x", "relative/path", {}}));
  EXPECT_FALSE(autostart::enable({"ok", "x", "/bin/x", {"two\nlines"}}));
  // Input is refused before anything is written, so even the folder is missing.
  EXPECT_FALSE(std::filesystem::exists(root_ / "config" / "autostart"));
}

TEST_F(TempXdg, SchemeEntryNamesEachSchemeAndPassesTheLinkAsOneArgument) {
  // Each scheme becomes one x-scheme-handler type ended by a semicolon. The launcher replaces %u
  // with a single URL.
  scheme_registration::Options options{"myapp", "My App", "/opt/app/myapp", {"myapp", "my-app+x"}};
  auto text = scheme_registration::entry_text(options);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\nExec=/opt/app/myapp %u\n"), std::string::npos) << *text;
  EXPECT_NE(text->find("\nMimeType=x-scheme-handler/myapp;x-scheme-handler/my-app+x;\n"), std::string::npos);
  EXPECT_NE(text->find("\nNoDisplay=true\n"), std::string::npos);
}

TEST_F(TempXdg, SchemeEntryRefusesUnusableSchemes) {
  // Upper case and a leading digit are refused along with separators: "a;b" would split the
  // MimeType list, and a newline would start another line in the file.
  for (std::string bad : {"", "My", "1abc", "a b", "a/b", "a;b", "a\nb"}) {
    EXPECT_FALSE(scheme_registration::entry_text({"myapp", "x", "/bin/x", {bad}})) << bad;
  }
  EXPECT_FALSE(scheme_registration::entry_text({"myapp", "x", "/bin/x", {}}));
}

// Runs the default main context until the registration reports, or fails the test after 30 s.
std::optional<Result<void>> register_and_wait(const scheme_registration::Options& options, bool* returned_first) {
  // Stays empty if no report comes, which tells a timeout from a reported failure.
  std::optional<Result<void>> outcome;
  bool returned = false;
  // If the callback ran inside this call, `returned` would still be false, so *returned_first
  // records whether the caller got control back before the outcome.
  auto started = scheme_registration::register_schemes(options, [&](Result<void> done) {
    *returned_first = returned;
    outcome = std::move(done);
  });
  returned = true;
  // A registration that did not start has no outcome to wait for.
  if (!started) return started;
  // The monotonic clock counts microseconds. The loop sleeps 1 ms whenever no event was handled,
  // to avoid spinning.
  const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  while (!outcome && g_get_monotonic_time() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  return outcome;
}

TEST_F(TempXdg, RegisteringMakesTheEntryTheDefaultHandlerWithoutWaitingForTheHelper) {
  if (!std::filesystem::exists("/usr/bin/xdg-mime")) GTEST_SKIP() << "xdg-mime is not installed";
  scheme_registration::Options options{"fwtest", "Test", "/opt/app/fwtest", {"fwtestscheme", "fwother"}};
  bool returned_first = false;
  auto done = register_and_wait(options, &returned_first);
  ASSERT_TRUE(done) << "the registration never reported its outcome";
  ASSERT_TRUE(*done) << done->error().message;
  EXPECT_TRUE(returned_first) << "the call waited for xdg-mime";
  EXPECT_TRUE(std::filesystem::exists(root_ / "data" / "applications" / "fwtest-url-handler.desktop"));
  for (const char* scheme : {"fwtestscheme", "fwother"}) {
    // The child process inherits the XDG variables from SetUp, so the query reads the temporary
    // folders.
    FILE* pipe = popen((std::string("xdg-mime query default x-scheme-handler/") + scheme).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[256] = {};
    // fgets keeps the newline, which the expected text therefore includes, and no output at all
    // gives an empty answer.
    std::string answer = fgets(buffer, sizeof buffer, pipe) ? buffer : "";
    pclose(pipe);
    EXPECT_EQ(answer, "fwtest-url-handler.desktop\n") << scheme;
  }
}

TEST_F(TempXdg, AFailingHelperIsReportedWithItsOwnWords) {
  // A stand-in xdg-mime first on PATH that fails the way a broken mime database does.
  auto bin = root_ / "bin";
  std::filesystem::create_directories(bin);
  {
    // The inner block closes the stream, so the script is complete and no longer open for writing
    // when it is run.
    std::ofstream script(bin / "xdg-mime");
    script << "#!/bin/sh\necho 'mimeapps.list: permission denied' >&2\nexit 3\n";
  }
  // A file made by ofstream has no execute permission.
  std::filesystem::permissions(bin / "xdg-mime", std::filesystem::perms::owner_all);
  // Copied into a string because a pointer from getenv may become invalid after setenv.
  std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
  setenv("PATH", (bin.string() + ":" + saved_path).c_str(), 1);
  bool returned_first = false;
  auto done = register_and_wait({"fwtest", "Test", "/opt/app/fwtest", {"fwtestscheme"}}, &returned_first);
  // Restored before the assertions, since a failing ASSERT leaves the test at once.
  setenv("PATH", saved_path.c_str(), 1);
  ASSERT_TRUE(done) << "the registration never reported its outcome";
  ASSERT_FALSE(*done);
  EXPECT_TRUE(returned_first);
  EXPECT_NE(done->error().message.find("default failed"), std::string::npos) << done->error().message;
  EXPECT_NE(done->error().message.find("(mimeapps.list: permission denied)"), std::string::npos)
      << done->error().message;
}

TEST_F(TempXdg, NoHelperOnThePathIsAnErrorAtOnce) {
  std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
  // This folder was never created, so the search for the helper finds nothing.
  setenv("PATH", (root_ / "empty").c_str(), 1);
  bool called = false;
  auto started = scheme_registration::register_schemes({"fwtest", "Test", "/opt/app/fwtest", {"fwtestscheme"}},
                                                       [&](Result<void>) { called = true; });
  setenv("PATH", saved_path.c_str(), 1);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().kind, ErrorKind::not_found);
  // One turn of the main context would deliver a queued callback; none may come, as the error was
  // already returned.
  g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace framework
