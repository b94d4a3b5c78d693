/*
 * Turns the JSON state file into saved windows and back, merges a live window's geometry into its
 * saved entry, and fits a saved rectangle to the monitors present. The functions work on values
 * passed in and touch neither the disk nor the toolkit. Loading runs from parse_state_file to
 * place_on_monitors; saving runs from record_window to serialize_state_file.
 */
#include "framework/window_state.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace framework::window_state {
namespace {

// An entry is taken whole or not at all: one missing or mistyped required number, or a flag that
// is not a boolean, rejects it. Keys not asked for here are ignored.
std::optional<SavedWindow> read_window(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  SavedWindow w;
  auto integer = [&](const char* key, int& out) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return false;
    auto v = it->get<std::int64_t>();
    // The bound is checked before the cast to int, and it also keeps later sums such as x + width
    // well within int.
    if (v < -1'000'000 || v > 1'000'000) return false;
    out = static_cast<int>(v);
    return true;
  };
  auto flag = [&](const char* key, bool& out) {
    auto it = entry.find(key);
    if (it == entry.end()) return true;  // absent flags mean "no"
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  };
  if (!integer("x", w.x) || !integer("y", w.y) || !integer("width", w.width) || !integer("height", w.height)) {
    return std::nullopt;
  }
  // Only the size must be positive. Negative x and y stay valid, since a monitor can lie left of
  // or above the origin.
  if (w.width <= 0 || w.height <= 0) return std::nullopt;
  if (!flag("maximized", w.maximized) || !flag("fullscreen", w.fullscreen)) return std::nullopt;
  return w;
}

// Length shared by two spans on one axis. Spans 100..900 and 0..500 share 400; spans that only
// touch, such as 0..100 and 100..150, share 0.
int overlap(int a_start, int a_length, int b_start, int b_length) {
  long start = std::max<long>(a_start, b_start);
  long end = std::min<long>(static_cast<long>(a_start) + a_length, static_cast<long>(b_start) + b_length);
  return end > start ? static_cast<int>(end - start) : 0;
}

}  // namespace

Result<ParsedStateFile> parse_state_file(const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return make_error(ErrorKind::corrupt, "the file is not valid JSON");
  if (!doc.is_object()) return make_error(ErrorKind::corrupt, "the file does not hold a JSON object");
  ParsedStateFile parsed;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    // A bad entry costs only its own window; its label is handed back so the caller can report it.
    if (auto w = read_window(it.value())) {
      parsed.windows.emplace(it.key(), *w);
    } else {
      parsed.rejected.push_back(it.key());
    }
  }
  return parsed;
}

std::string serialize_state_file(const SavedWindows& windows) {
  // Starting from an explicit object makes an empty map come out as {} and not null, which
  // parse_state_file would refuse.
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [label, w] : windows) {
    doc[label] = {{"x", w.x},
                  {"y", w.y},
                  {"width", w.width},
                  {"height", w.height},
                  {"maximized", w.maximized},
                  {"fullscreen", w.fullscreen}};
  }
  return doc.dump(2) + "\n";
}

// Copies only the parts selected by the flags; the others keep what the entry held before.
void record_window(SavedWindow& entry, const ShownWindow& shown, std::uint32_t flags) {
  const SavedWindow& now = shown.state;
  if (flags & Flag::size) {
    entry.width = now.width;
    entry.height = now.height;
  }
  if (flags & Flag::position) {
    entry.x = now.x;
    entry.y = now.y;
  }
  if (flags & Flag::maximized) entry.maximized = now.maximized;
  // Full screen requested by the page is temporary, so the state from before it is recorded and
  // the next start does not open full screen because of it.
  if (flags & Flag::fullscreen)
    entry.fullscreen = shown.page_full_screen ? shown.full_screen_before_page : now.fullscreen;
  // read_window rejects a size that is not positive, so such an entry takes the current size even
  // when Flag::size is off.
  if (entry.width <= 0 || entry.height <= 0) {
    entry.width = now.width;
    entry.height = now.height;
  }
}

Placement place_on_monitors(SavedWindow window, const std::vector<Rect>& monitors, std::size_t primary,
                            const SizeRules& rules) {
  Placement placed{window};
  // With no monitors there is nothing to fit to, and the saved geometry is returned unchanged.
  if (monitors.empty()) return placed;
  SavedWindow& w = placed.window;

  // Bounding box of all monitors. Two 1920x1080 monitors side by side give 3840x1080: a width of
  // 4000 is replaced by the default, while 3000 passes here and is shrunk to one monitor below.
  long left = monitors.front().x, top = monitors.front().y, right = left, bottom = top;
  for (const auto& m : monitors) {
    left = std::min<long>(left, m.x);
    top = std::min<long>(top, m.y);
    right = std::max<long>(right, static_cast<long>(m.x) + m.width);
    bottom = std::max<long>(bottom, static_cast<long>(m.y) + m.height);
  }
  if ((w.width > right - left || w.height > bottom - top) && rules.default_width > 0 && rules.default_height > 0) {
    w.width = rules.default_width;
    w.height = rules.default_height;
    placed.size_ignored = true;
  }

  // A window smaller than min_visible_pixels can never show that much, so its own size is the
  // requirement then.
  const int need_w = std::min(w.width, min_visible_pixels);
  const int need_h = std::min(w.height, min_visible_pixels);
  const Rect* home = nullptr;
  long best = 0;
  for (const auto& m : monitors) {
    const int across = overlap(w.x, w.width, m.x, m.width);
    const int down = overlap(w.y, w.height, m.y, m.height);
    if (across < need_w || down < need_h) continue;
    // The monitor showing the largest part of the window wins; on a tie the earlier one stays.
    if (long area = static_cast<long>(across) * down; !home || area > best) {
      home = &m;
      best = area;
    }
  }
  if (!home) {
    home = &monitors[primary < monitors.size() ? primary : 0];
    placed.moved = true;
  }

  // A window put somewhere new (or given a new size) is centred on its monitor.
  const bool centre = placed.moved || placed.size_ignored;
  // Fits one axis. A length of 1200 in an area of 1000 becomes 1000 and counts as shrunk; with a
  // minimum of 1100 it becomes 1100, as the minimum beats the area. A window that is neither
  // centred nor resized keeps its start, even when partly outside.
  auto fit = [&](int& start, int& length, int area_start, int area_length, int minimum) {
    const int fitted = std::max(std::min(length, area_length), minimum);
    if (fitted < length) placed.shrunk = true;
    const bool cut = fitted != length;
    length = fitted;
    if (centre) {
      start = area_start + (area_length - length) / 2;
    } else if (cut) {
      // The inner max keeps the upper limit from falling below area_start when the minimum exceeds
      // the area; std::clamp requires ordered limits.
      start = std::clamp(start, area_start, std::max(area_start, area_start + area_length - length));
    }
  };
  fit(w.x, w.width, home->x, home->width, rules.min_width);
  fit(w.y, w.height, home->y, home->height, rules.min_height);
  return placed;
}

}  // namespace framework::window_state
