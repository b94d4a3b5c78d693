/*
 * Checks the life of saved window positions: writing and reading the state file, fitting a saved
 * window to the monitors present, and recording what a shown window looks like. A text that is not
 * a JSON object fails as a whole, while a bad entry is only listed as rejected beside the good
 * ones. The placement tests give monitors as plain rectangles, so no display is needed.
 */
#include "framework/window_state.hpp"

#include <gtest/gtest.h>

namespace framework::window_state {
namespace {

TEST(WindowStateFile, RoundTripsEveryField) {
  // The negative coordinate and the opposite flags in the two entries would show a lost sign or
  // swapped flags.
  SavedWindows windows{{"main", {10, -20, 1024, 700, true, false}}, {"other", {0, 0, 300, 200, false, true}}};
  auto parsed = parse_state_file(serialize_state_file(windows));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->windows, windows);
  EXPECT_TRUE(parsed->rejected.empty());
}

TEST(WindowStateFile, CorruptTextIsAnErrorNotAnEmptyState) {
  // Valid JSON is not enough: an array, a number or a string at the top level is corrupt too, as
  // is a trailing comma.
  for (std::string text : {"", "{", "not json", "[1,2]", "42", "\"main\"", "{\"main\": {\"x\": 1,}}"}) {
    auto parsed = parse_state_file(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error().kind, ErrorKind::corrupt) << text;
  }
}

TEST(WindowStateFile, IncompleteOrMistypedEntriesAreRejectedByLabel) {
  // The good entry leaves out both flags, which then read as false. A flag of the wrong type
  // rejects the whole entry rather than falling back to false, and 1e12 is refused because it does
  // not fit a 32-bit coordinate.
  const std::string text = R"({
    "good": {"x": 1, "y": 2, "width": 300, "height": 200},
    "no_width": {"x": 1, "y": 2, "height": 200},
    "string_x": {"x": "1", "y": 2, "width": 300, "height": 200},
    "zero_size": {"x": 1, "y": 2, "width": 0, "height": 200},
    "huge": {"x": 1e12, "y": 2, "width": 300, "height": 200},
    "bad_flag": {"x": 1, "y": 2, "width": 300, "height": 200, "maximized": "yes"},
    "not_object": 7
  })";
  auto parsed = parse_state_file(text);
  ASSERT_TRUE(parsed.has_value());
  const auto& file = *parsed;
  ASSERT_EQ(file.windows.size(), 1u);
  EXPECT_EQ(file.windows.at("good"), (SavedWindow{1, 2, 300, 200, false, false}));
  EXPECT_EQ(file.rejected.size(), 6u);
}

TEST(WindowPlacement, KeepsPositionsOnAMonitorAndMovesOthersToThePrimary) {
  // The monitors stand side by side: the first covers x from 0 to 1919, the second from 1920 to
  // 3199.
  const std::vector<Rect> monitors = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    SavedWindow saved;
    std::size_t primary;
    SavedWindow expected;
  };
  // Centring 800x600 on the first monitor gives (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240;
  // on the second it gives 1920 + 240 and 212. A window at x 3100 still shows 100 px and stays.
  // The one at 3170 shows 30 px, and those at -790 and -590 show 10 px, so they count as off
  // screen.
  const std::vector<Case> cases = {
      // Fully on the first monitor: unchanged.
      {{100, 100, 800, 600}, 0, {100, 100, 800, 600}},
      // On the second monitor: unchanged.
      {{2000, 50, 800, 600}, 0, {2000, 50, 800, 600}},
      // Mostly off the right edge but 100 px still on the second monitor: unchanged.
      {{3100, 100, 800, 600}, 0, {3100, 100, 800, 600}},
      // A monitor that was unplugged: centred on the primary.
      {{5000, 100, 800, 600}, 0, {560, 240, 800, 600}},
      {{5000, 100, 800, 600}, 1, {1920 + 240, 212, 800, 600}},
      // Only a sliver is left on screen: counts as off.
      {{1900 + 1280 - 10, 100, 800, 600}, 0, {560, 240, 800, 600}},
      {{-790, 100, 800, 600}, 0, {560, 240, 800, 600}},
      {{100, -590, 800, 600}, 0, {560, 240, 800, 600}},
      // Larger than the primary monitor: shrunk to fit.
      {{9000, 9000, 4000, 3000}, 0, {0, 0, 1920, 1080}},
      // Flags are kept.
      {{9000, 0, 800, 600, true, false}, 0, {560, 240, 800, 600, true, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place_on_monitors(c.saved, monitors, c.primary).window, c.expected)
        << c.saved.x << "," << c.saved.y << " " << c.saved.width << "x" << c.saved.height;
  }
}

TEST(WindowPlacement, SizesFitTheMonitorTheWindowLandsOnAndNeverGoBelowTheMinimum) {
  // A laptop panel beside a larger screen; work areas leave room for a top bar.
  const std::vector<Rect> monitors = {{0, 32, 1600, 968}, {1600, 0, 2560, 1440}};
  // The minimum size comes first, 960x600, then the default size, 1280x820.
  const SizeRules rules{960, 600, 1280, 820};
  // The flags tell apart why a window changed. Moved is true only where the window was off all
  // monitors; a shift that merely brings a cut window inside its work area leaves it false.
  struct Case {
    const char* what;
    SavedWindow saved;
    SavedWindow expected;
    bool ignored, shrunk, moved;
  };
  // The 2000 px wide window has 1600 px on the panel and 400 px on the big screen, so the panel
  // decides its width. The default size centred on the panel gives x (1600 - 1280) / 2 = 160 and y
  // 32 + (968 - 820) / 2 = 106, where 32 is the top of the work area. Raising a size to the
  // minimum sets no flag.
  const std::vector<Case> cases = {
      {"fits as saved", {100, 100, 1200, 800}, {100, 100, 1200, 800}, false, false, false},
      {"taller than the panel's work area: cut and moved inside it",
       {100, 100, 1200, 1000},
       {100, 32, 1200, 968},
       false,
       true,
       false},
      {"wider than the panel, fits the big screen: cut to the panel it overlaps most",
       {0, 100, 2000, 800},
       {0, 100, 1600, 800},
       false,
       true,
       false},
      {"lands on the big screen: keeps a size the panel could not hold",
       {1700, 10, 2400, 1400},
       {1700, 10, 2400, 1400},
       false,
       false,
       false},
      {"larger than the whole screen: the default size, centred on its monitor",
       {0, 0, 20000, 20000},
       {160, 106, 1280, 820},
       true,
       false,
       false},
      {"past the screen and off it: the default size on the primary",
       {90000, 90000, 20000, 20000},
       {160, 106, 1280, 820},
       true,
       false,
       true},
      {"below the minimum: raised to it", {10, 40, 300, 200}, {10, 40, 960, 600}, false, false, false},
  };
  for (const auto& c : cases) {
    const Placement placed = place_on_monitors(c.saved, monitors, 0, rules);
    EXPECT_EQ(placed.window, c.expected) << c.what;
    EXPECT_EQ(placed.size_ignored, c.ignored) << c.what;
    EXPECT_EQ(placed.shrunk, c.shrunk) << c.what;
    EXPECT_EQ(placed.moved, c.moved) << c.what;
  }
}

TEST(WindowPlacement, AWorkAreaSmallerThanTheMinimumKeepsTheMinimum) {
  // The minimum outranks the fit, so the window ends up larger than the 800x500 area.
  const Placement placed = place_on_monitors({0, 0, 5000, 5000}, {{0, 0, 800, 500}}, 0, SizeRules{960, 600, 0, 0});
  EXPECT_EQ(placed.window.width, 960);
  EXPECT_EQ(placed.window.height, 600);
}

TEST(WindowPlacement, WithoutMonitorInformationNothingMoves) {
  SavedWindow w{5000, 5000, 800, 600};
  // With an empty list the primary index 0 refers to nothing, and the saved window comes back as
  // it was, even at a far-off position.
  EXPECT_EQ(place_on_monitors(w, {}, 0).window, w);
}

TEST(WindowRecord, APageFullScreenIsNotKeptButTheWindowsOwnIs) {
  // The flags form a bit mask of the members to record; members whose bit is not set keep what the
  // entry already held.
  constexpr auto all = size | position | maximized | fullscreen;
  const SavedWindow normal{40, 30, 1024, 700, false, false};
  const SavedWindow full{40, 30, 1024, 700, false, true};
  // In the shown state, the first flag after the window says that the page holds it in full
  // screen, the second whether the window was full screen by itself before that. While the page
  // holds it, the second flag decides what is saved.
  struct Case {
    const char* what;
    SavedWindow entry;
    ShownWindow shown;
    std::uint32_t flags;
    SavedWindow expected;
  };
  // In the size-only row the entry takes 1024x700 but keeps position 1,2 and stays unmaximized.
  // The last row takes the size although only the position is flagged, since an entry with a width
  // of 0 would be rejected when the file is read.
  const Case cases[] = {
      {"a window the user made full screen keeps it", normal, {full, false, false}, all, full},
      {"the page's full screen over a normal window is not kept", normal, {full, true, false}, all, normal},
      {"the page's full screen over a full-screen window keeps the window's", full, {full, true, true}, all, full},
      {"a full screen saved earlier is cleared once the page holds the window", full, {full, true, false}, all, normal},
      {"without the full-screen flag the entry's own stays", full, {normal, false, false}, size | position, full},
      {"only the flagged members are taken",
       {1, 2, 300, 200, false, false},
       {{40, 30, 1024, 700, true, false}},
       size,
       {1, 2, 1024, 700, false, false}},
      {"an entry without a size takes the window's",
       {0, 0, 0, 0, false, false},
       {{40, 30, 800, 600}},
       position,
       {40, 30, 800, 600, false, false}},
  };
  for (const auto& c : cases) {
    // Recording changes the entry in place, so the row's own entry is copied first.
    SavedWindow entry = c.entry;
    record_window(entry, c.shown, c.flags);
    EXPECT_EQ(entry, c.expected) << c.what;
  }
}

}  // namespace
}  // namespace framework::window_state
