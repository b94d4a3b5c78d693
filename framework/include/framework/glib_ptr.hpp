// Owning holders for GLib values, so every early return releases what a function took.
// Only for values the caller owns (transfer full); borrowed ones (transfer none) stay raw.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace framework {
namespace glib_detail {

struct ObjectUnref {
  void operator()(gpointer object) const noexcept { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const noexcept { g_error_free(error); }
};
struct Free {
  void operator()(gpointer memory) const noexcept { g_free(memory); }
};
struct VariantUnref {
  void operator()(GVariant* value) const noexcept { g_variant_unref(value); }
};
struct BytesUnref {
  void operator()(GBytes* bytes) const noexcept { g_bytes_unref(bytes); }
};

}  // namespace glib_detail

template <class T>
using g_object_ptr = std::unique_ptr<T, glib_detail::ObjectUnref>;
using g_error_ptr = std::unique_ptr<GError, glib_detail::ErrorFree>;
template <class T = gchar>
using g_free_ptr = std::unique_ptr<T, glib_detail::Free>;
using g_variant_ptr = std::unique_ptr<GVariant, glib_detail::VariantUnref>;
using g_bytes_ptr = std::unique_ptr<GBytes, glib_detail::BytesUnref>;

// For GLib's out parameters: `call(..., out(holder))` leaves what the call wrote in the holder
// once the full expression ends; whatever the holder had before is released.
template <class Holder>
class OutParam {
 public:
  explicit OutParam(Holder& holder) : holder_(holder) {}
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  ~OutParam() { holder_.reset(raw_); }
  operator typename Holder::pointer *() noexcept { return &raw_; }

 private:
  Holder& holder_;
  typename Holder::pointer raw_ = nullptr;
};

template <class Holder>
OutParam<Holder> out(Holder& holder) {
  return OutParam<Holder>(holder);
}

// The error's message, or the fallback when the call gave none.
inline std::string message_of(const g_error_ptr& error, const char* fallback = "unknown error") {
  return error && error->message ? error->message : fallback;
}

}  // namespace framework
