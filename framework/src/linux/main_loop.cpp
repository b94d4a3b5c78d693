// Work queued to the main thread runs as sources of the GLib main loop.
#include <glib.h>

#include <algorithm>

#include "core/internal.hpp"
#include "framework/main_thread.hpp"

namespace framework {
namespace {

// Exceptions end here because they must not unwind through GLib's C frames; a failed task is
// logged and the loop goes on.
gboolean run_queued(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  try {
    (*work)();
  } catch (const std::exception& e) {
    framework_logger()->error("a main-thread task failed: {}", e.what());
  } catch (...) {
    framework_logger()->error("a main-thread task failed");
  }
  return G_SOURCE_REMOVE;
}

// GLib calls this when the source is destroyed, whether or not it ran, so the heap copy is freed
// once.
void free_queued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void post_to_main(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)), free_queued);
}

void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) {
  // Clamped before the narrowing cast, which could otherwise wrap: -5 ms becomes 0, and anything
  // above G_MAXUINT becomes G_MAXUINT.
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, G_MAXUINT);
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), run_queued, new std::function<void()>(std::move(work)),
                     free_queued);
}

}  // namespace framework
