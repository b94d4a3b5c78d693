#pragma once
// Framework-internal helpers shared by the core and the platform layer.
#include "framework/log.hpp"

namespace framework::detail {

// Makes the calling thread the main thread (the application builder does this).
void mark_main_thread();

}  // namespace framework::detail
