#pragma once
// System-wide hot keys on X11 (a passive key grab on the root window).
//
// Threads: call from the main thread; handlers run on the main thread.
#include <functional>
#include <string>

#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace framework::global_shortcut {

enum class ShortcutState { pressed, released };

// The accelerator as registered ("<Control>space") and the state: `pressed` once when the
// combination goes down (a held key's repeats are not reported), `released` when its key comes up.
using Handler = std::function<void(const std::string& accelerator, ShortcutState state)>;

// `accelerator` uses the toolkit's syntax, e.g. "<Control>space" or "<Shift><Alt>k".
// Errors: the accelerator names no key; the display is not X11 (no system-wide keys there);
// another program holds the combination already; it is registered here already.
Result<void> register_shortcut(const std::string& accelerator, Handler handler);

// Releasing a combination that is not registered does nothing.
void unregister_shortcut(const std::string& accelerator);

bool is_registered(const std::string& accelerator);

// The plugin "global-shortcut": starts with no shortcut; the application registers its own.
// Releases every grab on exit.
Plugin global_shortcut_plugin();

}  // namespace framework::global_shortcut
