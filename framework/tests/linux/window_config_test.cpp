/*
 * Builds JSON values in place, passes them to parse_window_config and checks either the fields of
 * the result or the exact error text. The PNG tests below encode a small picture in memory and
 * decode it again. The tests share no state and open no window, so they can run in any order.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "framework/context.hpp"
#include "framework/window.hpp"

namespace {

TEST(WindowConfig, ReadsTheKeysItKnowsAndIgnoresTheRest) {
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
  ASSERT_TRUE(config) << config.error().message;
  EXPECT_EQ(config->label, "palette");
  EXPECT_EQ(config->url, "palette");
  EXPECT_EQ(config->title, "Palette");
  EXPECT_DOUBLE_EQ(config->width, 640);
  EXPECT_DOUBLE_EQ(config->height, 136.5);
  // A JSON null counts as an absent key here: minWidth stays unset and is no type error, unlike
  // the string given for width in the Errors test.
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

TEST(DecodePng, GivesStraightRgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1);
  guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  const guchar pixels[] = {255, 0, 0, 255, 0, 0, 255, 0};
  std::copy(std::begin(pixels), std::end(pixels), p);
  gchar* buffer = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  auto icon = framework::decode_png(reinterpret_cast<const unsigned char*>(buffer), size);
  // The encoded buffer and the source picture are released before the pixels are compared, so the
  // decoded icon has to own its bytes.
  g_free(buffer);
  g_object_unref(pixbuf);
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_EQ(icon->width, 2);
  EXPECT_EQ(icon->height, 1);
  EXPECT_EQ(icon->rgba, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
}

TEST(DecodePng, NotAnImage) {
  const unsigned char junk[] = "definitely not a png";
  // sizeof counts the closing NUL too, so the decoder gets 21 bytes.
  auto icon = framework::decode_png(junk, sizeof junk);
  ASSERT_FALSE(icon);
  EXPECT_EQ(icon.error().kind, framework::ErrorKind::image);
}

}  // namespace
