/*
 * Turns PNG bytes held in memory into a window icon of tightly packed RGBA, four bytes a pixel,
 * whatever channel count and row padding the decoder chose.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "framework/glib_ptr.hpp"
#include "framework/context.hpp"

namespace framework {

Result<WindowIcon> decode_png(const unsigned char* data, std::size_t size) {
  g_object_ptr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  g_error_ptr error;
  bool good = gdk_pixbuf_loader_write(loader.get(), data, size, out(error));
  if (good) good = gdk_pixbuf_loader_close(loader.get(), out(error));
  if (!good) {
    // A loader has to be closed before its last reference goes, even after a failed write. The
    // first error is already held, so this call reports none.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return make_error(ErrorKind::image, "could not decode the image: " + message_of(error));
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // borrowed from the loader
  WindowIcon icon;
  icon.width = gdk_pixbuf_get_width(pixbuf);
  icon.height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  icon.rgba.reserve(std::size_t(icon.width) * icon.height * 4);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      // Rows may be padded, so y steps by the stride: three RGB pixels fill 9 bytes, yet the next
      // row may start at 12.
      const guchar* p = pixels + y * stride + x * channels;
      icon.rgba.insert(icon.rgba.end(), {p[0], p[1], p[2], channels == 4 ? p[3] : guchar(255)});
    }
  }
  return icon;
}

}  // namespace framework
