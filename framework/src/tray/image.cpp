// The icon image in the pixmap form a notification-area host reads.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <array>

#include "tray/tray_internal.hpp"

#include "framework/glib_ptr.hpp"

namespace framework {

namespace tray_detail {

namespace {

// Sizes panels commonly draw at; copies are made only below the image's own size.
constexpr std::array<int, 6> small_sizes = {16, 22, 24, 32, 48, 64};

// Reorders each pixel from R, G, B, A to A, R, G, B: the bytes 10, 20, 30, 255 become 255, 10, 20,
// 30. stride is the byte distance between source rows and can exceed width * 4 in scaled images;
// the output has no such padding.
GVariant* argb_entry(int width, int height, const guint8* rgba, int stride) {
  std::vector<guint8> argb(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const guint8* from = rgba + static_cast<std::ptrdiff_t>(y) * stride + x * 4;
      guint8* to = argb.data() + (static_cast<std::size_t>(y) * width + x) * 4;
      to[0] = from[3];
      to[1] = from[0];
      to[2] = from[1];
      to[3] = from[2];
    }
  }
  // The array copies the bytes, so argb may go out of scope. The entry is returned floating and is
  // taken over by the builder it is added to.
  GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
  return g_variant_new("(ii@ay)", width, height, bytes);
}

}  // namespace

// Returns a floating array with the full image first, then the smaller copies in rising size. An
// unusable image gives an empty array of the same type and not an error.
GVariant* icon_pixmaps(const WindowIcon& image) {
  GVariantBuilder all;
  g_variant_builder_init(&all, G_VARIANT_TYPE("a(iiay)"));
  // A 16 by 16 image must hold exactly 1024 bytes; this check is what keeps the pixel loops within
  // the buffer.
  const bool usable = image.width > 0 && image.height > 0 &&
                      image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
  if (usable) {
    g_variant_builder_add_value(&all, argb_entry(image.width, image.height, image.rgba.data(), image.width * 4));
    // The pixbuf borrows the image's bytes without copying them, so it must not outlive image.
    g_object_ptr<GdkPixbuf> source(gdk_pixbuf_new_from_data(image.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, image.width,
                                                            image.height, image.width * 4, nullptr, nullptr));
    const int longest = std::max(image.width, image.height);
    for (int size : small_sizes) {
      if (size >= longest) break;
      // The longer side becomes size and the other follows in proportion: 100 by 40 at size 16
      // gives 16 by 6. For 200 by 4 the height would round down to 0, so it is held at 1.
      const int width = std::max(1, image.width * size / longest);
      const int height = std::max(1, image.height * size / longest);
      g_object_ptr<GdkPixbuf> scaled(gdk_pixbuf_scale_simple(source.get(), width, height, GDK_INTERP_BILINEAR));
      if (scaled == nullptr) continue;
      g_variant_builder_add_value(&all, argb_entry(width, height, gdk_pixbuf_read_pixels(scaled.get()),
                                                   gdk_pixbuf_get_rowstride(scaled.get())));
    }
  }
  return g_variant_builder_end(&all);
}

}  // namespace tray_detail

}  // namespace framework
