#pragma once
// The setup handler: runs once on the main thread when the event loop is ready and both
// windows exist hidden.
#include "framework/app.hpp"
#include "framework/result.hpp"
#include "lib/setup_steps.hpp"

namespace pellory::lib {

// The seams as the running shell fills them.
SetupSeams shell_setup_seams(framework::App& app);

// An error ends start-up ("Failed to setup app: " and the error).
framework::Result<void> setup_shell(framework::App& app);

}  // namespace pellory::lib
