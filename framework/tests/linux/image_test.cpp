/*
 * Checks PNG decoding from both sides: pixels that gdk-pixbuf encodes in memory must come back
 * byte for byte, and bytes that are no image must give an error of kind `image`.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "framework/context.hpp"

namespace {

TEST(DecodePng, GivesStraightRgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 1);
  guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  // The blue pixel has alpha 0. Premultiplied output would turn it into 0, 0, 0, 0, so it tells
  // straight alpha apart.
  const guchar pixels[] = {255, 0, 0, 255, 0, 0, 255, 0};
  std::copy(std::begin(pixels), std::end(pixels), p);
  gchar* buffer = nullptr;
  gsize size = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
  auto icon = framework::decode_png(reinterpret_cast<const unsigned char*>(buffer), size);
  g_free(buffer);
  g_object_unref(pixbuf);
  ASSERT_TRUE(icon) << icon.error().message;
  EXPECT_EQ(icon->width, 2);
  EXPECT_EQ(icon->height, 1);
  EXPECT_EQ(icon->rgba, std::vector<std::uint8_t>(std::begin(pixels), std::end(pixels)));
}

TEST(DecodePng, NotAnImage) {
  const unsigned char junk[] = "definitely not a png";
  auto icon = framework::decode_png(junk, sizeof junk);
  ASSERT_FALSE(icon);
  EXPECT_EQ(icon.error().kind, framework::ErrorKind::image);
}

}  // namespace
