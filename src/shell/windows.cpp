/*
 * Shows, hides and focuses the two windows in answer to the tray, the shortcut and window events.
 * Windows are looked up by label on each call, and a missing one is logged instead of failing the
 * caller. Page loads in main also drive the deep-link inbox, so links wait for a page that can
 * take them.
 */
#include "shell/windows.hpp"

#include "framework/log.hpp"
#include "names/log_targets.hpp"

namespace pellory::shell {

using framework::App;
using framework::WindowEvent;
using framework::WindowEventKind;

std::shared_ptr<spdlog::logger> logger() { return framework::logger(log_targets::shell); }

void show_main(App& app) {
  auto window = app.window(main_label);
  if (!window) {
    logger()->error("the main window is missing");
    return;
  }
  // Main may be minimised or hidden by an earlier close, so both are undone before it is given
  // focus.
  window->unminimize();
  window->show();
  window->set_focus();
}

void toggle_quick_add(App& app) {
  auto window = app.window(quick_add_label);
  if (!window) {
    logger()->error("the quick-add window is missing");
    return;
  }
  if (window->is_visible()) {
    window->hide();
    return;
  }
  // Centred each time, so it reappears where the user looks.
  window->center();
  window->show();
  window->set_focus();
}

void handle_quick_add_shortcut(App& app, framework::global_shortcut::ShortcutState state) {
  // The release is ignored; acting on it too would hide quick add again as soon as the keys were
  // let go.
  if (state == framework::global_shortcut::ShortcutState::pressed) toggle_quick_add(app);
}

framework::Result<void> register_quick_add_shortcut(App& app) {
  // The handle is copied: the one setup receives may not outlive setup.
  auto done = framework::global_shortcut::register_shortcut(
      quick_add_accelerator, [app](const std::string&, framework::global_shortcut::ShortcutState state) mutable {
        handle_quick_add_shortcut(app, state);
      });
  // Success and errors other than busy go back unchanged. A busy error keeps its kind and gains
  // the advice below.
  if (done || done.error().kind != framework::ErrorKind::busy) return done;
  return framework::make_error(
      framework::ErrorKind::busy,
      done.error().message +
          "; Ctrl+Space is often the keyboard input-method switch, so free it in the input-method "
          "settings to use it for quick add (the tray menu still opens quick add)");
}

namespace {

// The framework reports a focus loss only when another window takes the focus (not while a
// system-wide key such as Ctrl+Space holds the keyboard), so quick add can hide at once.
void hide_quick_add(App& app) {
  // Tests visibility, unlike a toggle, so a focus loss that arrives when quick add is already
  // hidden changes nothing and can never bring it back.
  auto window = app.window(quick_add_label);
  if (!window) {
    logger()->warn("could not hide the quick-add window: the window is missing");
    return;
  }
  if (window->is_visible()) window->hide();
}

}  // namespace

void handle_window_event(App& app, const WindowEvent& event, bool tray_icon_shown) {
  switch (event.kind) {
    case WindowEventKind::close_requested: {
      // Refused first, since each path below either hides the window, leaves it as it is or ends
      // the whole application.
      event.prevent_close();
      // Without an icon a hidden main could not be reopened from the tray, so closing it quits.
      // Closing quick add never quits.
      if (event.label == main_label && !tray_icon_shown) {
        logger()->info("the window was closed and no tray icon shows Pellory: quitting");
        app.exit(0);
        return;
      }
      auto window = app.window(event.label);
      if (!window) {
        logger()->warn("could not hide window {}: the window is missing", event.label);
        return;
      }
      window->hide();
      return;
    }
    case WindowEventKind::blurred:
      if (event.label == quick_add_label) hide_quick_add(app);
      return;
    default:
      return;
  }
}

void handle_page_load(deep_link::Inbox& inbox, framework::Window& window, const framework::PageLoad& load) {
  if (load.event == framework::PageLoadEvent::finished) {
    logger()->info("{}: loaded {}", window.label(), load.url);
    return;
  }
  if (load.event == framework::PageLoadEvent::new_document) {
    if (window.label() == main_label) inbox.shown(load.document);
    return;
  }
  // Events other than the two above are treated as the start of a load. Readiness is cleared here,
  // before the new page can ask for links.
  logger()->debug("{}: loading {}", window.label(), load.url);
  if (window.label() == main_label) inbox.reset_ready();
}

}  // namespace pellory::shell
