// The content-security policy of this build, and the build step that makes the policies and
// tables from the data (run here on the real data and on small broken copies of it).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lib/context.hpp"
#include "security_tables.hpp"

namespace {

namespace fs = std::filesystem;
using Policy = std::map<std::string, std::vector<std::string>>;

// Splits a header at "; " and then at spaces: "default-src 'self'; img-src 'self' data:" gives two
// entries, the second with two sources. The map drops the order of directives but keeps the order
// of sources within each one.
Policy parse_policy(const std::string& header) {
  Policy policy;
  std::size_t start = 0;
  // With <=, a header that is empty or ends in "; " still gets a pass and adds an entry with an
  // empty name, so it cannot equal an expected policy.
  while (start <= header.size()) {
    std::size_t end = header.find("; ", start);
    const std::string part = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::istringstream in(part);
    std::string name;
    in >> name;
    // Browsers ignore a repeated directive, whereas the map would merge both source lists and hide
    // the mistake.
    EXPECT_FALSE(policy.contains(name)) << name << " twice";
    auto& sources = policy[name];
    for (std::string s; in >> s;) sources.push_back(s);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return policy;
}

std::string api_origin() {
  std::string base = PELLORY_API_BASE_URL;
  const auto scheme = base.find("://");
  const auto path = base.find('/', scheme + 3);
  return path == std::string::npos ? base : base.substr(0, path);
}

// The full expected release policy, with only connect-src left to the caller. Sources are compared
// in order, so connect must list them as the build step writes them.
Policy release_policy(const std::vector<std::string>& connect) {
  return {{"base-uri", {"'self'"}},
          {"connect-src", connect},
          {"default-src", {"'self'"}},
          {"font-src", {"'self'", "data:"}},
          {"form-action", {"'self'"}},
          {"img-src", {"'self'", "data:", "blob:", "https:"}},
          {"object-src", {"'none'"}},
          {"script-src", {"'self'"}},
          {"style-src", {"'self'", "'unsafe-inline'"}}};
}

TEST(ContentSecurityPolicy, ThisBuildCarriesTheReleasePolicyWithTheApiOrigin) {
  ASSERT_EQ(pellory::generated::content_security_policy_name(), "release");
  const std::string header(pellory::generated::content_security_policy());
  // The broker the build was made for (the local build's is the stand-in's), if any.
  const std::string broker = PELLORY_LIVE_BROKER_ORIGIN;
  // The order matters: the page's own origin, the API, then the broker. An empty broker adds no
  // entry.
  std::vector<std::string> connect = {"'self'", api_origin()};
  if (!broker.empty()) connect.push_back(broker);
  EXPECT_EQ(parse_policy(header), release_policy(connect));
  EXPECT_EQ(header.find("unsafe-eval"), std::string::npos);
  EXPECT_EQ(header.find("5173"), std::string::npos);
}

TEST(ContentSecurityPolicy, TheContextSendsThatPolicy) {
  auto context = pellory::lib::generate_context();
  ASSERT_TRUE(context) << context.error().message;
  // The context must carry the generated text unchanged, so the checks on that text hold for what
  // is sent.
  EXPECT_EQ(context->content_security_policy, pellory::generated::content_security_policy());
}

// ---- the build step ----

struct BuildStep : ::testing::Test {
  // Each test's own folder, holding copies of the JSON inputs, a tiny web build and the generated
  // files, so the edits never touch the source tree.
  fs::path dir;
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    dir = fs::temp_directory_path() / ("pellory-security-tables-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers of an earlier run that had the same process id and did not reach TearDown.
    fs::remove_all(dir);
    fs::create_directories(dir / "web");
    // The build step looks for the API origin in the web files; this line satisfies it for the
    // default api argument of run.
    std::ofstream(dir / "web" / "app.js") << "const api = \"https://api.example.test/api\";\n";
    for (const auto* name : {"permissions/manifests.json", "permissions/capabilities.json", "csp/policies.json"})
      fs::copy_file(fs::path(PELLORY_SOURCE_DIR) / "config" / name, dir / fs::path(name).filename());
  }
  void TearDown() override { fs::remove_all(dir); }

  nlohmann::json read_json(const char* name) { return nlohmann::json::parse(std::ifstream(dir / name)); }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // tool reads it.
  void write_json(const char* name, const nlohmann::json& value) { std::ofstream(dir / name) << value.dump(2); }

  struct Run {
    // The tool's exit code, or -1 if it could not be started or did not exit normally.
    int status;
    std::string output;
    // The generated out.cpp, or empty if there is none.
    std::string source;
  };
  // Runs the real build tool on the files in dir and waits for it, so a test must make its edits
  // before the call.
  Run run(const std::string& policy, const std::string& api = "https://api.example.test/api",
          const std::string& broker = "") {
    // The quotes keep the shell from splitting paths or expanding the * in a broker origin, but a
    // value must not itself contain a single quote. The policy name is unquoted and has to be a
    // plain word. The final 2>&1 brings error messages into output.
    const std::string command =
        "/usr/bin/python3 '" + std::string(PELLORY_SOURCE_DIR) + "/framework/tools/security_tables.py'" +
        " --manifests '" + (dir / "manifests.json").string() + "' --capabilities '" +
        (dir / "capabilities.json").string() + "' --policies '" + (dir / "policies.json").string() + "' --policy " +
        policy + " --api-origin '" + api + "' --broker-origin '" + broker + "' --require-origin-in '" +
        (dir / "web").string() + "' --namespace test::out --header '" + (dir / "out.hpp").string() + "' --source '" +
        (dir / "out.cpp").string() + "' 2>&1";
    Run result{-1, {}, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.output += buffer;
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not the exit code, so it has to be unpacked first.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(dir / "out.cpp");
    std::stringstream text;
    text << in.rdbuf();
    result.source = text.str();
    return result;
  }

  // The policy text the generated source returns.
  static std::string policy_in(const std::string& source) {
    const std::string marker = "content_security_policy() { return ";
    const auto at = source.find(marker);
    // An empty result matches no expected policy, so a missing function fails the comparison.
    if (at == std::string::npos) return "";
    const auto begin = at + marker.size();
    return nlohmann::json::parse(source.substr(begin, source.find("; }", begin) - begin)).get<std::string>();
  }
};

// The wildcard broker origin must come through the command line and the generator unchanged.
TEST_F(BuildStep, ReleaseAndDevelopmentPoliciesDifferOnlyWhereTheyShould) {
  auto release = run("release", "https://api.example.test/api", "wss://*.broker.example.test");
  ASSERT_EQ(release.status, 0) << release.output;
  EXPECT_EQ(parse_policy(policy_in(release.source)),
            release_policy({"'self'", "https://api.example.test", "wss://*.broker.example.test"}));

  auto development = run("development", "https://api.example.test/api", "wss://*.broker.example.test");
  ASSERT_EQ(development.status, 0) << development.output;
  // Development differs in two places: the local server's socket comes right after 'self' in
  // connect-src, and script-src also allows inline scripts. Comparing the whole policy shows that
  // nothing else changed.
  auto expected =
      release_policy({"'self'", "ws://localhost:5173", "https://api.example.test", "wss://*.broker.example.test"});
  expected["script-src"] = {"'self'", "'unsafe-inline'"};
  EXPECT_EQ(parse_policy(policy_in(development.source)), expected);
}

TEST_F(BuildStep, TheWebAppMustBeBuiltForTheSameApiOrigin) {
  auto result = run("release", "https://other.example.test");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.output.find("was not built for the API origin https://other.example.test"), std::string::npos)
      << result.output;
}

TEST_F(BuildStep, BrokenDataFailsTheBuildNamingTheFault) {
  struct Case {
    const char* what;
    // Receives all three documents, though each case changes just one of them.
    std::function<void(nlohmann::json& manifests, nlohmann::json& capabilities, nlohmann::json& policies)> edit;
    // Text that must appear somewhere in the tool's output.
    const char* message;
  };
  // The edits pick entries by position, and the messages show which are meant: manifest 1 is
  // autostart and manifest 4 is core:event. Reordering the configuration files means updating
  // these indexes.
  const std::vector<Case> cases = {
      {"dangling permission",
       [](auto&, auto& c, auto&) { c["capabilities"][1]["permissions"].push_back("core:window:allow-fly"); },
       "reference core:window:allow-fly: manifest core:window has no permission allow-fly"},
      {"unknown manifest", [](auto&, auto& c, auto&) { c["capabilities"][0]["permissions"].push_back("nope:default"); },
       "reference nope:default: no manifest nope"},
      {"default set naming a missing member",
       [](auto& m, auto&, auto&) { m["manifests"][1]["default"].push_back("allow-reboot"); },
       "manifest autostart has no permission allow-reboot"},
      {"bare reference to a missing own permission",
       [](auto&, auto& c, auto&) { c["capabilities"][0]["permissions"].push_back("allow-secrets-list"); },
       "manifest __app-acl__ has no permission allow-secrets-list"},
      {"default set of a manifest that has none",
       [](auto&, auto& c, auto&) { c["capabilities"][0]["permissions"].push_back("__app-acl__:default"); },
       "manifest __app-acl__ has no default set"},
      {"duplicate command", [](auto& m, auto&, auto&) { m["manifests"][4]["commands"].push_back("emit"); },
       "manifest core:event: permission allow-emit is defined twice"},
      {"page denial that grants",
       [](auto&, auto& c, auto&) { c["deniedToEveryPage"].push_back("core:path:allow-join"); },
       "deniedToEveryPage: core:path:allow-join denies nothing"},
      {"unknown policy origin", [](auto&, auto&, auto& p) { p["release"]["img-src"].push_back("{cdn}"); },
       "policy source {cdn} names no known origin"},
      {"development directive missing from release",
       [](auto&, auto&, auto& p) { p["development"]["worker-src"] = nlohmann::json::array({"'self'"}); },
       "the development policy adds an unknown directive worker-src"},
  };
  // Read once before the loop, because each case overwrites the same files; starting again from
  // these copies keeps one fault from carrying over into the next case.
  const auto manifests = read_json("manifests.json");
  const auto capabilities = read_json("capabilities.json");
  const auto policies = read_json("policies.json");
  for (const auto& c : cases) {
    auto m = manifests, cap = capabilities, p = policies;
    c.edit(m, cap, p);
    write_json("manifests.json", m);
    write_json("capabilities.json", cap);
    write_json("policies.json", p);
    // Removed before each run, so that its absence afterwards proves this run wrote nothing.
    fs::remove(dir / "out.cpp");
    // The development run has to catch faults in both policies: one case edits only the release
    // entry, another only the development entry.
    auto result = run("development");
    EXPECT_EQ(result.status, 1) << c.what;
    // An uncaught Python exception also exits with 1, so the message is what shows that the
    // intended check stopped the build.
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << ": " << result.output;
    EXPECT_FALSE(fs::exists(dir / "out.cpp")) << c.what;
  }
}

}  // namespace
