#include "framework/callback_guard.hpp"

#include "framework/log.hpp"

namespace framework::detail {

void report_callback_failure(const char* where, const char* what) noexcept {
  try {
    framework_logger()->error("{} failed: {}", where, what);
  } catch (...) {
    // Nowhere left to report to; going on matters more than the line.
  }
}

}  // namespace framework::detail
