#include "framework/window_state.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace framework::window_state {
namespace {

std::optional<SavedWindow> read_window(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::nullopt;
  SavedWindow w;
  auto integer = [&](const char* key, int& out) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_number_integer()) return false;
    auto v = it->get<std::int64_t>();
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
  if (w.width <= 0 || w.height <= 0) return std::nullopt;
  if (!flag("maximized", w.maximized) || !flag("fullscreen", w.fullscreen)) return std::nullopt;
  return w;
}

int overlap(int a_start, int a_length, int b_start, int b_length) {
  long start = std::max<long>(a_start, b_start);
  long end = std::min<long>(static_cast<long>(a_start) + a_length, static_cast<long>(b_start) + b_length);
  return end > start ? static_cast<int>(end - start) : 0;
}

}  // namespace

std::variant<ParsedStateFile, std::string> parse_state_file(const std::string& text) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return std::string("the file is not valid JSON");
  if (!doc.is_object()) return std::string("the file does not hold a JSON object");
  ParsedStateFile parsed;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (auto w = read_window(it.value())) {
      parsed.windows.emplace(it.key(), *w);
    } else {
      parsed.rejected.push_back(it.key());
    }
  }
  return parsed;
}

std::string serialize_state_file(const SavedWindows& windows) {
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [label, w] : windows) {
    doc[label] = {{"x", w.x},           {"y", w.y},
                  {"width", w.width},   {"height", w.height},
                  {"maximized", w.maximized}, {"fullscreen", w.fullscreen}};
  }
  return doc.dump(2) + "\n";
}

SavedWindow place_on_monitors(SavedWindow window, const std::vector<Rect>& monitors, std::size_t primary) {
  if (monitors.empty()) return window;
  const int need_w = std::min(window.width, min_visible_pixels);
  const int need_h = std::min(window.height, min_visible_pixels);
  for (const auto& m : monitors) {
    if (overlap(window.x, window.width, m.x, m.width) >= need_w &&
        overlap(window.y, window.height, m.y, m.height) >= need_h) {
      return window;
    }
  }
  const Rect& home = monitors[primary < monitors.size() ? primary : 0];
  window.width = std::min(window.width, home.width);
  window.height = std::min(window.height, home.height);
  window.x = home.x + (home.width - window.width) / 2;
  window.y = home.y + (home.height - window.height) / 2;
  return window;
}

}  // namespace framework::window_state
