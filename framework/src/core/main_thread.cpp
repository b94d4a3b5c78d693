/*
 * Records one thread's id as the main thread and sends work there, inline when the caller already
 * is that thread and through post_to_main otherwise.
 */
#include "framework/main_thread.hpp"

#include <thread>

#include "core/internal.hpp"

namespace framework {
namespace {

std::thread::id& main_id() {
  // Until mark_main_thread runs, the first thread to ask is taken as main.
  static std::thread::id id = std::this_thread::get_id();
  return id;
}

}  // namespace

namespace detail {
void mark_main_thread() { main_id() = std::this_thread::get_id(); }
}  // namespace detail

bool is_main_thread() { return std::this_thread::get_id() == main_id(); }

void run_on_main(std::function<void()> work) {
  if (is_main_thread()) {
    work();
    return;
  }
  post_to_main(std::move(work));
}

}  // namespace framework
