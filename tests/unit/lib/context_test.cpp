/*
 * Checks the framework context made from the embedded configuration, icons and web files. The
 * GeneratedContext fixture calls generate_context once, and its tests share the result, so they
 * must only read it. The ContextFrom tests call context_from with one or more tables left empty to
 * see which input is required and which may be absent. A further case, compiled only into test
 * builds, covers the certificate named by an environment variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "framework/paths.hpp"
#include "lib/context.hpp"
#include "lib/embedded.hpp"
#include "lib/log.hpp"
#include "names/identifier.hpp"
#include "secrets/secrets.hpp"

namespace {

// Returns a pointer into the context's own window list, or null if no label matches; it holds only
// while that list is unchanged.
const framework::WindowConfig* window(const framework::Context& c, const std::string& label) {
  for (const auto& w : c.windows)
    if (w.label == label) return &w;
  return nullptr;
}

struct GeneratedContext : ::testing::Test {
  static inline std::optional<framework::Context> context;
  // Runs once before the suite's first test. If generation fails, the assertion returns early and
  // context stays empty.
  static void SetUpTestSuite() {
    auto made = pellory::lib::generate_context();
    ASSERT_TRUE(made) << made.error().message;
    context = std::move(*made);
  }
};

TEST_F(GeneratedContext, Identity) {
  EXPECT_EQ(context->identity.product_name, "Pellory");
  EXPECT_EQ(context->identity.binary_name, "pellory");
  EXPECT_EQ(context->identity.version, "0.2.0");
  EXPECT_EQ(context->identity.identifier, "com.tolvex.pellory");
  EXPECT_EQ(context->package.name, "Pellory");
  EXPECT_EQ(context->package.version, "0.2.0");
  EXPECT_EQ(context->package.package_name, "pellory-desktop");
}

// The log folder and the keyring entries are named from the build's identifier; it must be the
// configuration's, and the names must stay what earlier versions wrote (existing logs, stored
// credentials).
TEST_F(GeneratedContext, NamesComeFromTheConfiguredIdentifier) {
  EXPECT_EQ(pellory::names::identifier, context->identity.identifier);
  EXPECT_EQ(pellory::secrets::service_name, "com.tolvex.pellory");
  // This name is a C string, so its text has to be compared; EXPECT_EQ would compare pointers.
  EXPECT_STREQ(pellory::names::secret_schema, "com.tolvex.pellory.Secret");
  EXPECT_EQ(pellory::lib::log_directory(), framework::user_state_dir("com.tolvex.pellory") / "logs");
}

TEST_F(GeneratedContext, TwoHiddenWindowsInOrder) {
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(context->windows.size(), 2u);
  EXPECT_EQ(context->windows[0].label, "main");
  EXPECT_EQ(context->windows[1].label, "quickadd");

  const auto* main = window(*context, "main");
  EXPECT_EQ(main->url, "index.html");
  EXPECT_EQ(main->title, "Pellory");
  EXPECT_EQ(main->width, 1280);
  EXPECT_EQ(main->height, 820);
  EXPECT_EQ(main->min_width, 960);
  EXPECT_EQ(main->min_height, 600);
  // A limit the configuration leaves out is an empty optional, not zero.
  EXPECT_FALSE(main->max_width.has_value());
  EXPECT_TRUE(main->center);
  EXPECT_FALSE(main->visible);
  EXPECT_TRUE(main->resizable);
  EXPECT_TRUE(main->decorations);
  EXPECT_FALSE(main->always_on_top);
  EXPECT_FALSE(main->skip_taskbar);
  EXPECT_FALSE(main->incognito);

  const auto* quick = window(*context, "quickadd");
  EXPECT_EQ(quick->url, "quick-add");
  EXPECT_EQ(quick->title, "Quick Add");
  EXPECT_EQ(quick->width, 640);
  EXPECT_EQ(quick->height, 136);
  EXPECT_FALSE(quick->min_width.has_value());
  EXPECT_FALSE(quick->visible);
  EXPECT_FALSE(quick->resizable);
  EXPECT_FALSE(quick->maximizable);
  EXPECT_FALSE(quick->minimizable);
  EXPECT_FALSE(quick->decorations);
  EXPECT_TRUE(quick->always_on_top);
  EXPECT_TRUE(quick->visible_on_all_workspaces);
  EXPECT_TRUE(quick->skip_taskbar);
}

TEST_F(GeneratedContext, ComponentSettings) {
  const auto& components = context->components;
  // The whole object is compared, so an additional scheme or setting fails as well.
  EXPECT_EQ(components["deep-link"], nlohmann::json::parse(R"({"desktop": {"schemes": ["pellory"]}})"));
  const auto& updater = components["updater"];
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string endpoint = updater["endpoints"][0];
  EXPECT_TRUE(endpoint.starts_with("https://"));
  // The placeholders must still be unfilled in the context; whatever uses the endpoint has to
  // replace them.
  EXPECT_TRUE(endpoint.ends_with("/{{target}}-{{arch}}/latest.json"));
  // Only the length is pinned, which catches a key that was cut short or gained a line break.
  EXPECT_EQ(updater["pubkey"].get<std::string>().size(), 152u);
  EXPECT_EQ(updater["requireSignedVersion"], true);
  EXPECT_EQ(updater["windows"]["installMode"], "passive");
}

TEST_F(GeneratedContext, BundleIconsAndDefaultWindowIcon) {
  EXPECT_EQ(context->bundle_icons,
            (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                                      "icons/icon.ico"}));
  ASSERT_TRUE(context->default_window_icon.has_value());
  EXPECT_EQ(context->default_window_icon->width, 128);
  EXPECT_EQ(context->default_window_icon->height, 128);
  // Four bytes for each pixel: 128 x 128 x 4 = 65536.
  EXPECT_EQ(context->default_window_icon->rgba.size(), 128u * 128u * 4u);
}

TEST_F(GeneratedContext, EmbedsTheWebAppWithItsRootPage) {
  const auto* index = context->assets.find("index.html");
  ASSERT_NE(index, nullptr);
  auto html = framework::read_file(*index);
  ASSERT_TRUE(html);
  // The file is stored compressed, so finding plain markup shows that read_file unpacked it.
  EXPECT_NE(html->find("<html"), std::string::npos);
  // quick-add is the second window's address, not a file; it resolves to the root page, which
  // therefore serves both windows.
  auto quick = context->assets.resolve("quick-add");
  ASSERT_TRUE(quick);
  EXPECT_EQ(quick->path, "index.html");
  // Every file of the build is in the table, compressed.
  for (const auto& file : context->assets.files()) {
    EXPECT_TRUE(file.brotli) << file.path;
    // Reading each entry proves that its compressed data can be unpacked, not just that it is
    // marked as compressed.
    EXPECT_TRUE(framework::read_file(file)) << file.path;
  }
}

TEST(ContextFrom, MissingConfigurationIsAnError) {
  // The tables are the configuration, the icons and the web files, in that order; only the icons
  // are supplied here.
  auto made =
      pellory::lib::context_from(framework::AssetTable(), pellory::generated::icon_files(), framework::AssetTable());
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "the built-in configuration has no app.json");
}

TEST(ContextFrom, MissingIconIsLoggedNotFatal) {
  // With the configuration present, an empty icon table still gives a context, just without a
  // window icon.
  auto made =
      pellory::lib::context_from(pellory::generated::config_files(), framework::AssetTable(), framework::AssetTable());
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_FALSE(made->default_window_icon.has_value());
}

#ifdef PELLORY_TEST_BUILD
TEST(ContextFrom, TheTestBuildTrustsTheNamedBrokerCertificateForLoopbackAlone) {
  struct Case {
    const char* value;  // nullptr: unset
    std::size_t trusted;
  };
  for (const Case c : {Case{nullptr, 0}, Case{"", 0}, Case{"/tmp/broker.pem", 1}}) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    // setenv needs a real string, so the unset case takes its own branch; it also clears a value
    // inherited from the environment.
    if (c.value)
      ::setenv(pellory::lib::test_broker_certificate_variable, c.value, 1);
    else
      ::unsetenv(pellory::lib::test_broker_certificate_variable);
    auto made = pellory::lib::context_from(pellory::generated::config_files(), pellory::generated::icon_files(),
                                           framework::AssetTable());
    ::unsetenv(pellory::lib::test_broker_certificate_variable);
    // The variable is already cleared by now, so leaving the test on a failure cannot pass it on
    // to later tests.
    ASSERT_TRUE(made) << made.error().message;
    ASSERT_EQ(made->trusted_certificates.size(), c.trusted);
    if (c.trusted) {
      EXPECT_EQ(made->trusted_certificates[0].pem_file, c.value);
      EXPECT_EQ(made->trusted_certificates[0].host, "127.0.0.1");
    }
  }
}
#endif

}  // namespace
