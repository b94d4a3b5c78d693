/*
 * Feeds JSON window definitions to the parser and checks the resulting fields or the exact error
 * text. Keys are camelCase in the JSON, and the parser returns a result instead of throwing on bad
 * input.
 */
#include <gtest/gtest.h>

#include "framework/context.hpp"
#include "framework/window.hpp"

namespace {

TEST(WindowConfig, ReadsTheKeysItKnowsAndIgnoresTheRest) {
  // The null `minWidth` counts as not given and leaves its optional empty, and none of the keys
  // here makes the parse fail.
  auto config = framework::parse_window_config({
      {"label", "palette"},
      {"url", "palette"},
      {"title", "Palette"},
      {"width", 640},
      {"height", 136.5},
      {"minWidth", nullptr},
      {"maxWidth", 900},
      {"center", true},
      {"visible", false},
      {"resizable", false},
      {"decorations", false},
      {"alwaysOnTop", true},
      {"skipTaskbar", true},
      {"visibleOnAllWorkspaces", true},
      {"titleBarStyle", "overlay"},
      {"windowEffects", nullptr},
  });
  // The streamed message is evaluated only when the assertion fails, so error() is not touched on
  // a valid config.
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->label, "palette");
  EXPECT_EQ(config->url, "palette");
  EXPECT_EQ(config->title, "Palette");
  EXPECT_DOUBLE_EQ(config->width, 640);
  EXPECT_DOUBLE_EQ(config->height, 136.5);
  EXPECT_FALSE(config->min_width.has_value());
  EXPECT_EQ(config->max_width, 900);
  EXPECT_TRUE(config->center);
  EXPECT_FALSE(config->visible);
  EXPECT_FALSE(config->resizable);
  EXPECT_FALSE(config->decorations);
  EXPECT_TRUE(config->always_on_top);
  EXPECT_TRUE(config->skip_taskbar);
  EXPECT_TRUE(config->visible_on_all_workspaces);
  EXPECT_TRUE(config->maximizable);  // unset keys keep their defaults
}

TEST(WindowConfig, Errors) {
  // A wrong type is reported by key: 1 is not taken as a boolean. A width of 0 has the right type
  // but fails the range check, whose text names the window by its label.
  struct Case {
    nlohmann::json value;
    const char* text;
  } cases[] = {
      {nlohmann::json::array(), "a window definition must be an object"},
      {{{"url", "x"}}, "window definition without a label"},
      {{{"label", "a"}, {"width", "wide"}}, "window definition: `width` has the wrong type"},
      {{{"label", "a"}, {"visible", 1}}, "window definition: `visible` has the wrong type"},
      {{{"label", "a"}, {"width", 0}}, "window a: size must be positive"},
  };
  for (const auto& c : cases) {
    auto config = framework::parse_window_config(c.value);
    ASSERT_FALSE(config) << c.value.dump();
    EXPECT_EQ(config.error().message, c.text);
  }
}

}  // namespace
