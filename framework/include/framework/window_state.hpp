#pragma once
// Window placement that survives a restart: the size, position, maximized and full-screen state
// of each window, kept as JSON in a file of the application's configuration folder.
//
// The file is read once at start and each window is placed before it is first shown; it is
// written when a window is hidden or closed, shortly after a window is moved or resized, at the
// application's end and on request. A file that cannot be read or parsed is reported and
// ignored; a saved position that lies off every monitor is moved back onto the primary one.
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
  visible = 8,      // never restored here: windows keep the visibility they were created with
  decorations = 16, // never restored here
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

// Parses the file's text; text that is not a JSON object gives an error text.
std::variant<ParsedStateFile, std::string> parse_state_file(const std::string& text);
std::string serialize_state_file(const SavedWindows& windows);

// At least this much of a window (or all of it, if smaller) must lie on one monitor for its
// saved position to count as on screen.
inline constexpr int min_visible_pixels = 48;

// Keeps the saved position when enough of the window lies on some monitor; otherwise centres it
// on the primary monitor, shrunk to fit. `monitors` are work areas; `primary` indexes them.
SavedWindow place_on_monitors(SavedWindow window, const std::vector<Rect>& monitors, std::size_t primary);

// The plugin "window-state": reads the file from the application's configuration folder when it
// is built, places every window before it is first shown and saves again on exit.
Plugin window_state_plugin(Options options);

// Saves the state of every tracked window now, with the flags of the registration.
// An error when the file cannot be written or nothing was set up.
Result<void> save_window_state();

}  // namespace framework::window_state
