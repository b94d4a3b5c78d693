#include "framework/main_thread.hpp"

#include <glib.h>

#include <algorithm>
#include <thread>

#include "core/internal.hpp"

namespace framework {
namespace {

std::thread::id& main_id() {
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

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

void free_queued(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

namespace detail {
void mark_main_thread() { main_id() = std::this_thread::get_id(); }
}  // namespace detail

bool is_main_thread() { return std::this_thread::get_id() == main_id(); }

void post_to_main(std::function<void()> work) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_queued, new std::function<void()>(std::move(work)), free_queued);
}

void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) {
  const auto ms = std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, G_MAXUINT);
  g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(ms), run_queued, new std::function<void()>(std::move(work)),
                     free_queued);
}

void run_on_main(std::function<void()> work) {
  if (is_main_thread()) {
    work();
    return;
  }
  post_to_main(std::move(work));
}

}  // namespace framework
