#pragma once
// Window placement that survives a restart: the size, position, maximized and full-screen state
// of each window, kept as JSON in a file of the application's configuration folder.
//
// The file is read once at start and each window is placed before it is first shown; it is
// written when a window is hidden or closed, shortly after a window is moved or resized, at the
// application's end and on request. A file that cannot be read or parsed is reported and
// ignored; a saved position that lies off every monitor is moved back onto the primary one, and
// a saved size never exceeds the work area of the monitor the window lands on.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace framework::window_state {

enum Flag : std::uint32_t {
  size = 1,
  position = 2,
  maximized = 4,
  visible = 8,       // never restored here: windows keep the visibility they were created with
  decorations = 16,  // never restored here
  fullscreen = 32,
};

inline constexpr const char* default_file_name = ".window-state.json";

struct Options {
  std::uint32_t flags = size | position | maximized | fullscreen;
  std::vector<std::string> denylist;  // labels whose state is neither saved nor restored
  std::string file_name = default_file_name;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// What is kept of one window; the geometry is the normal (not maximized, not full-screen) one.
struct SavedWindow {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;
  bool fullscreen = false;
  bool operator==(const SavedWindow&) const = default;
};

using SavedWindows = std::map<std::string, SavedWindow>;

struct ParsedStateFile {
  SavedWindows windows;
  std::vector<std::string> rejected;  // labels whose entry had a missing or mistyped member
};

// Parses the file's text; text that is not a JSON object is an error of kind corrupt.
Result<ParsedStateFile> parse_state_file(const std::string& text);
std::string serialize_state_file(const SavedWindows& windows);

// At least this much of a window (or all of it, if smaller) must lie on one monitor for its
// saved position to count as on screen.
inline constexpr int min_visible_pixels = 48;

// What a window's definition says about its size. Zero means "no rule".
struct SizeRules {
  int min_width = 0, min_height = 0;
  int default_width = 0, default_height = 0;  // used instead of a saved size past every screen
};

struct Placement {
  SavedWindow window;
  bool moved = false;         // the saved position was off every monitor
  bool size_ignored = false;  // the saved size was larger than the whole screen
  bool shrunk = false;        // the size was cut to the work area of its monitor
};

// Places a saved window on the monitors (their work areas; `primary` indexes them). The window
// lands on the monitor it overlaps most, or, when too little of it is on any, centred on the
// primary one. A size larger than the whole screen is no real size: the definition's default
// takes its place. The size is then cut to the landing monitor's work area, but never below the
// definition's minimum, and a cut window is moved back inside that area.
Placement place_on_monitors(SavedWindow window, const std::vector<Rect>& monitors, std::size_t primary,
                            const SizeRules& rules = {});

// What a tracked window shows now, as far as its saved entry is concerned.
struct ShownWindow {
  SavedWindow state;              // its normal geometry and its current flags
  bool page_full_screen = false;  // the page holds it full screen
  bool full_screen_before_page = false;
};

// Brings a saved entry up to date with a shown window, taking only the members `flags` name.
// A full screen the page asked for ends with the page, so the entry keeps the flag from before.
void record_window(SavedWindow& entry, const ShownWindow& shown, std::uint32_t flags);

// The plugin "window-state": reads the file from the application's configuration folder when it
// is built, places every window before it is first shown and saves again on exit.
Plugin window_state_plugin(Options options);

// Saves the state of every tracked window now, with the flags of the registration.
// An error when the file cannot be written or nothing was set up.
Result<void> save_window_state();

}  // namespace framework::window_state
