/*
 * Pins the exact text of the host object's JSON and defining script, and checks that the plugin
 * carries that script and no commands.
 */
#include <gtest/gtest.h>

#include "host/host.hpp"

namespace {

TEST(HostObject, SerializesInFieldOrder) {
  // Compared as text, not as parsed JSON, so that a change in field order fails.
  EXPECT_EQ(pellory::host::serialize_host_info({}), R"({"kind":"desktop","version":"0.1.0"})");
}

TEST(HostObject, ScriptIsExactlyTheFrozenDefinition) {
  EXPECT_EQ(
      pellory::host::host_object_script({}),
      R"(Object.defineProperty(window, "__PELLORY_HOST__", { value: Object.freeze({"kind":"desktop","version":"0.1.0"}), enumerable: false, configurable: false, writable: false });)");
}

TEST(HostObject, PluginCarriesOnlyTheScript) {
  auto plugin = pellory::host::host_plugin();
  EXPECT_EQ(plugin.name, "pellory-host");
  ASSERT_EQ(plugin.init_scripts.size(), 1u);
  EXPECT_EQ(plugin.init_scripts[0], pellory::host::host_object_script({}));
  EXPECT_TRUE(plugin.commands.empty());
}

TEST(HostObject, OtherValuesAreEscapedAsJson) {
  // The quote inside the kind must come out escaped, or it would end the JSON string early.
  pellory::host::HostInfo info{"web\"view", "1.0"};
  EXPECT_EQ(pellory::host::serialize_host_info(info), R"({"kind":"web\"view","version":"1.0"})");
}

}  // namespace
