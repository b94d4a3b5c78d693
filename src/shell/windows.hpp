#pragma once
// The two windows: bringing main forward, toggling quick add, the Ctrl+Space shortcut, and the
// window-event and page-load handlers.
#include <memory>
#include <string>

#include "deep_link/inbox.hpp"
#include "framework/app.hpp"
#include "framework/global_shortcut.hpp"
#include "framework/result.hpp"
#include "names/log_targets.hpp"

namespace spdlog {
class logger;
}

namespace pellory::shell {

inline constexpr char main_label[] = "main";
inline constexpr char quick_add_label[] = "quickadd";
inline constexpr char quick_add_accelerator[] = "<Control>space";

std::shared_ptr<spdlog::logger> logger();

// Unminimizes, shows and focuses window main.
void show_main(framework::App& app);

// Hides window quickadd when it is visible; otherwise centres, shows and focuses it.
void toggle_quick_add(framework::App& app);

void handle_quick_add_shortcut(framework::App& app, framework::global_shortcut::ShortcutState state);

// Registers Ctrl+Space with handle_quick_add_shortcut. The error says plainly when the key is
// taken, which on Linux desktops is most often the input-method switch.
framework::Result<void> register_quick_add_shortcut(framework::App& app);

// Closing never destroys a window: main hides while a notification-area icon can bring it back
// (`tray_icon_shown`, read when the event arrives) and quits otherwise; every other window
// hides. Quick add also hides when it loses focus.
void handle_window_event(framework::App& app, const framework::WindowEvent& event, bool tray_icon_shown);

// Logs loads. In main, a load starting clears the inbox's readiness and a new document makes deep
// links queue until that document asks for them.
void handle_page_load(deep_link::Inbox& inbox, framework::Window& window, const framework::PageLoad& load);

}  // namespace pellory::shell
