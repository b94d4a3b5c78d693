#pragma once
// The toolkit side of window-state keeping: places each tracked window before it is first
// shown and notes its geometry as it changes. Main thread only.
#include <gtk/gtk.h>

#include <filesystem>
#include <string>

#include "framework/window_state.hpp"

namespace framework::window_state {

// Reads the file in `folder` (a missing file is a first start; an unreadable or corrupt one is
// logged and ignored). Call once, before any window is tracked.
void configure(const Options& options, const std::filesystem::path& folder);

// Places the window from its saved state (unless denied) and keeps its state up to date from
// then on, within the size rules of its definition. The window must not have been shown yet.
void track(GtkWindow* window, const std::string& label, const SizeRules& rules);

// The file in use, empty before configure().
std::filesystem::path state_file_path();

}  // namespace framework::window_state
