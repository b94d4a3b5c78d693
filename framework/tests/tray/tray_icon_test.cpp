// The notification-area facility against a real bus, a real watcher and real D-Bus clients.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "framework/tray.hpp"
#include "session_bus.hpp"

namespace {

using namespace tray_test;
using framework::MenuItem;
using framework::TrayIcon;

// The icon is served under this interface at /StatusNotifierItem, and its menu under the next one
// at /MenuBar.
constexpr char item_interface[] = "org.kde.StatusNotifierItem";
constexpr char menu_interface[] = "com.canonical.dbusmenu";

std::shared_ptr<MenuItem> item(const std::string& id, const std::string& text, const std::string& accelerator = "",
                               bool enabled = true) {
  auto made = framework::make_menu_item({.id = id, .text = text, .enabled = enabled, .accelerator = accelerator});
  EXPECT_TRUE(made) << made.error().message;
  return *made;
}

std::shared_ptr<MenuItem> check(const std::string& id, const std::string& text, bool checked = false) {
  auto made = framework::make_check_menu_item({.id = id, .text = text, .enabled = true, .accelerator = ""}, checked);
  EXPECT_TRUE(made) << made.error().message;
  return *made;
}

std::shared_ptr<MenuItem> separator() {
  auto made = framework::make_menu_separator();
  EXPECT_TRUE(made);
  return *made;
}

// One exported entry as GetLayout shows it.
struct Entry {
  int id = 0;
  // This reference is held for the entry by Layout, whose destructor releases it; copying an Entry
  // takes no new one.
  GVariant* properties = nullptr;  // a{sv}

  std::string text(const char* name) const {
    const gchar* value = nullptr;
    // A property that is missing or of another type reads as an empty string. The `&s` format
    // borrows the text from the variant, and the returned std::string copies it.
    return g_variant_lookup(properties, name, "&s", &value) ? value : "";
  }
  // An empty result keeps a missing property apart from one that is 0, which matters for
  // toggle-state, where 0 is a real value. flag() does the same for false.
  std::optional<int> number(const char* name) const {
    gint32 value = 0;
    if (!g_variant_lookup(properties, name, "i", &value)) return std::nullopt;
    return value;
  }
  std::optional<bool> flag(const char* name) const {
    gboolean value = FALSE;
    if (!g_variant_lookup(properties, name, "b", &value)) return std::nullopt;
    return value != FALSE;
  }
  // The property is a list of shortcuts, each a list of key names. Ctrl+Space, for example, comes
  // back as {{"Control", "space"}}, and an entry without a shortcut gives an empty list.
  std::vector<std::vector<std::string>> shortcut() const {
    std::vector<std::vector<std::string>> all;
    GVariant* value = g_variant_lookup_value(properties, "shortcut", G_VARIANT_TYPE("aas"));
    if (value == nullptr) return all;
    GVariantIter outer;
    g_variant_iter_init(&outer, value);
    GVariantIter* inner = nullptr;
    while (g_variant_iter_next(&outer, "as", &inner)) {
      std::vector<std::string> keys;
      const gchar* key = nullptr;
      while (g_variant_iter_next(inner, "&s", &key)) keys.emplace_back(key);
      // Stepping with the `as` format allocates a fresh iterator for each inner list, so each one
      // is freed here.
      g_variant_iter_free(inner);
      all.push_back(keys);
    }
    g_variant_unref(value);
    return all;
  }
};

// A snapshot of the menu, fetched over the bus once in the constructor. Later changes do not show
// in it, so a test that waits for a change has to build a new one.
class Layout {
 public:
  // The request starts at entry 0, the root, with depth -1 for the whole tree, and an empty name
  // list asks for all properties. If the call fails, `entries` stays empty and ok() is false.
  explicit Layout(const std::string& bus_name) {
    reply_ = call(bus_name, "/MenuBar", menu_interface, "GetLayout",
                  g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)), "(u(ia{sv}av))");
    if (reply_ == nullptr) return;
    // Child 0 of the reply is the layout revision and child 1 the root node. A node is its id, its
    // properties and its children, so index 2 of the root holds the entries.
    GVariant* root = g_variant_get_child_value(reply_, 1);
    GVariant* children = g_variant_get_child_value(root, 2);
    for (gsize i = 0; i < g_variant_n_children(children); ++i) {
      // Each child node is wrapped in a variant and must be unwrapped before its fields can be
      // read. The properties taken from it carry their own reference, so the wrapper and the node
      // can be released within the loop.
      GVariant* boxed = g_variant_get_child_value(children, i);
      GVariant* child = g_variant_get_variant(boxed);
      Entry entry;
      g_variant_get_child(child, 0, "i", &entry.id);
      entry.properties = g_variant_get_child_value(child, 1);
      entries.push_back(entry);
      g_variant_unref(child);
      g_variant_unref(boxed);
    }
    g_variant_unref(children);
    g_variant_unref(root);
  }
  ~Layout() {
    for (auto& entry : entries) g_variant_unref(entry.properties);
    if (reply_) g_variant_unref(reply_);
  }
  bool ok() const { return reply_ != nullptr; }
  std::vector<Entry> entries;

 private:
  GVariant* reply_ = nullptr;
};

// Plays the part of a panel that reports a click on a menu entry. The reply says that the event
// was received, not that the entry was chosen: separators and disabled entries get one too. Tests
// therefore wait on the Recorder to see the effect.
void click(const std::string& bus_name, int id) {
  GVariant* reply = call(bus_name, "/MenuBar", menu_interface, "Event",
                         g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u), "()");
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);
}

// The icon's callbacks hold a reference to this object, so it must outlive the icon. The tests
// declare it first, which makes it the later one to be destroyed.
struct Recorder {
  std::vector<std::string> menu;
  std::vector<framework::TrayEvent> events;
  std::vector<bool> shown;
};

std::unique_ptr<TrayIcon> build(Recorder& recorder, std::shared_ptr<framework::Menu> menu,
                                std::optional<framework::WindowIcon> image = std::nullopt,
                                bool menu_on_left_click = false) {
  framework::TrayIconOptions options;
  options.id = "tray-test";
  options.tooltip = "Tray Test";
  options.menu = std::move(menu);
  options.menu_on_left_click = menu_on_left_click;
  options.image = std::move(image);
  options.on_menu = [&recorder](const framework::MenuEvent& event) { recorder.menu.push_back(event.id); };
  options.on_event = [&recorder](const framework::TrayEvent& event) { recorder.events.push_back(event); };
  options.on_shown_changed = [&recorder](bool shown) { recorder.shown.push_back(shown); };
  auto icon = TrayIcon::build(std::move(options));
  EXPECT_TRUE(icon) << icon.error().message;
  // A failed build is reported above and then gives a null pointer, which callers must check
  // before they use the icon.
  return icon ? std::move(*icon) : nullptr;
}

TEST(TrayIcon, WithAWatcherAndHostItIsRegisteredAndShownWhenBuildReturns) {
  Watcher watcher;
  Recorder recorder;
  auto icon = build(recorder, nullptr);
  ASSERT_TRUE(icon);
  // No main loop turn comes between build() and this check, so registration has to be finished,
  // and the change reported, inside build() itself.
  EXPECT_TRUE(icon->shown());
  EXPECT_EQ(recorder.shown, std::vector<bool>{true});
  EXPECT_TRUE(watcher.output().wait_for_line("registered " + icon->bus_name() + " /StatusNotifierItem"));
  // The name watch then sees the same watcher and must not register a second time.
  EXPECT_EQ(watcher.output().next_line(std::chrono::milliseconds(500)), std::nullopt);
  EXPECT_EQ(recorder.shown, std::vector<bool>{true});
}

TEST(TrayIcon, WithoutAWatcherItBuildsUnshownAndRegistersWhenOneComes) {
  Recorder recorder;
  auto icon = build(recorder, nullptr);
  ASSERT_TRUE(icon);
  EXPECT_FALSE(icon->shown());
  // Being unshown at the start is no change, so the callback must stay silent; the 200 ms give a
  // wrong report time to arrive.
  pump_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(recorder.shown.empty());

  Watcher watcher;
  EXPECT_TRUE(watcher.output().wait_for_line("registered " + icon->bus_name() + " /StatusNotifierItem"));
  EXPECT_TRUE(pump_until([&] { return icon->shown(); }));
  EXPECT_EQ(recorder.shown, std::vector<bool>{true});
}

TEST(TrayIcon, FollowsTheHostAndTheWatcherComingAndGoing) {
  Recorder recorder;
  auto watcher = std::make_unique<Watcher>(/*host=*/false);
  auto icon = build(recorder, nullptr);
  ASSERT_TRUE(icon);
  // A watcher is running here but has no host to display icons, so being registered is not enough
  // to count as shown.
  EXPECT_FALSE(icon->shown());

  watcher->set_host(true);
  EXPECT_TRUE(pump_until([&] { return icon->shown(); }));
  watcher->set_host(false);
  EXPECT_TRUE(pump_until([&] { return !icon->shown(); }));
  watcher->set_host(true);
  EXPECT_TRUE(pump_until([&] { return icon->shown(); }));

  watcher.reset();  // the panel goes away altogether
  EXPECT_TRUE(pump_until([&] { return !icon->shown(); }));

  Watcher again;
  EXPECT_TRUE(again.output().wait_for_line("registered " + icon->bus_name() + " /StatusNotifierItem"));
  EXPECT_TRUE(pump_until([&] { return icon->shown(); }));
  // The five reports are host on, host off, host on, watcher gone and new watcher. The first
  // unshown state is missing, and no state is reported twice in a row.
  EXPECT_EQ(recorder.shown, (std::vector<bool>{true, false, true, false, true}));
}

TEST(TrayIcon, PublishesIdTooltipMenuAndClickSetting) {
  Recorder recorder;
  auto menu = framework::Menu::create({item("a", "A")});
  ASSERT_TRUE(menu);
  auto icon = build(recorder, *menu);
  ASSERT_TRUE(icon);
  const auto& name = icon->bus_name();

  GVariant* id = get_property(name, "/StatusNotifierItem", item_interface, "Id");
  ASSERT_NE(id, nullptr);
  EXPECT_STREQ(g_variant_get_string(id, nullptr), "tray-test");
  g_variant_unref(id);

  GVariant* tooltip = get_property(name, "/StatusNotifierItem", item_interface, "ToolTip");
  ASSERT_NE(tooltip, nullptr);
  const gchar* title = nullptr;
  // The tooltip is a structure of icon name, icon pixels, title and description, so index 2 is the
  // title.
  g_variant_get_child(tooltip, 2, "&s", &title);
  EXPECT_STREQ(title, "Tray Test");
  g_variant_unref(tooltip);

  GVariant* is_menu = get_property(name, "/StatusNotifierItem", item_interface, "ItemIsMenu");
  ASSERT_NE(is_menu, nullptr);
  // The icon has a menu, but build() leaves menu_on_left_click false, so panels must not be told
  // that a left click opens it.
  EXPECT_FALSE(g_variant_get_boolean(is_menu));
  g_variant_unref(is_menu);

  GVariant* path = get_property(name, "/StatusNotifierItem", item_interface, "Menu");
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(g_variant_get_string(path, nullptr), "/MenuBar");
  g_variant_unref(path);
}

TEST(TrayIcon, ClicksOnTheIconArriveAsButtonReleases) {
  Recorder recorder;
  auto icon = build(recorder, nullptr);
  ASSERT_TRUE(icon);
  struct Case {
    const char* method;
    framework::MouseButton button;
  };
  for (const Case& c :
       {Case{"Activate", framework::MouseButton::left}, Case{"SecondaryActivate", framework::MouseButton::middle},
        Case{"ContextMenu", framework::MouseButton::right}}) {
    // Clearing first makes the size check below count the events of this one call.
    recorder.events.clear();
    GVariant* reply =
        call(icon->bus_name(), "/StatusNotifierItem", item_interface, c.method, g_variant_new("(ii)", 10, 20), "()");
    ASSERT_NE(reply, nullptr) << c.method;
    g_variant_unref(reply);
    // The D-Bus reply can come before the event reaches the callback, so the test waits for the
    // event as well.
    ASSERT_TRUE(pump_until([&] { return !recorder.events.empty(); })) << c.method;
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].button, c.button) << c.method;
    EXPECT_EQ(recorder.events[0].state, framework::ButtonState::up);
    EXPECT_EQ(recorder.events[0].kind, framework::TrayEventKind::click);
    EXPECT_EQ(recorder.events[0].x, 10);
    EXPECT_EQ(recorder.events[0].y, 20);
  }
}

TEST(TrayIcon, IconPixelsArePublishedAsArgbInNetworkOrder) {
  Recorder recorder;
  // Two pixels: half-transparent red, opaque blue.
  framework::WindowIcon image{2, 1, {255, 0, 0, 128, 0, 0, 255, 255}};
  auto icon = build(recorder, nullptr, image);
  ASSERT_TRUE(icon);
  GVariant* pixmaps = get_property(icon->bus_name(), "/StatusNotifierItem", item_interface, "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  // At least one picture is required rather than exactly one, because scaled copies may follow;
  // the original must come first.
  ASSERT_GE(g_variant_n_children(pixmaps), 1u);
  GVariant* first = g_variant_get_child_value(pixmaps, 0);
  gint32 width = 0;
  gint32 height = 0;
  g_variant_get_child(first, 0, "i", &width);
  g_variant_get_child(first, 1, "i", &height);
  GVariant* bytes = g_variant_get_child_value(first, 2);
  gsize size = 0;
  const auto* data = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
  EXPECT_EQ(width, 2);
  EXPECT_EQ(height, 1);
  // Alpha moves to the front of each pixel: 255, 0, 0, 128 becomes 128, 255, 0, 0. Red stays 255
  // at half transparency, so the colours are not premultiplied. `data` points into `bytes`, which
  // is why the comparison comes before the release.
  EXPECT_EQ(std::vector<guint8>(data, data + size), (std::vector<guint8>{128, 255, 0, 0, 255, 0, 0, 255}));
  g_variant_unref(bytes);
  g_variant_unref(first);
  g_variant_unref(pixmaps);
}

TEST(TrayIcon, LargeIconsComeWithSmallerCopies) {
  Recorder recorder;
  framework::WindowIcon image{128, 64, std::vector<std::uint8_t>(128 * 64 * 4, 200)};
  auto icon = build(recorder, nullptr, image);
  ASSERT_TRUE(icon);
  GVariant* pixmaps = get_property(icon->bus_name(), "/StatusNotifierItem", item_interface, "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  std::vector<std::pair<int, int>> sizes;
  for (gsize i = 0; i < g_variant_n_children(pixmaps); ++i) {
    gint32 width = 0;
    gint32 height = 0;
    GVariant* entry = g_variant_get_child_value(pixmaps, i);
    g_variant_get_child(entry, 0, "i", &width);
    g_variant_get_child(entry, 1, "i", &height);
    g_variant_unref(entry);
    sizes.emplace_back(width, height);
  }
  g_variant_unref(pixmaps);
  // The original leads, followed by the copies from small to large. The 2:1 shape is kept, so a
  // width of 22 gives a height of 22 * 64 / 128 = 11.
  EXPECT_EQ(sizes,
            (std::vector<std::pair<int, int>>{{128, 64}, {16, 8}, {22, 11}, {24, 12}, {32, 16}, {48, 24}, {64, 32}}));
}

TEST(TrayIcon, WithoutAnImageThereAreNoPixels) {
  Recorder recorder;
  auto plain = build(recorder, nullptr);
  ASSERT_TRUE(plain);
  GVariant* none = get_property(plain->bus_name(), "/StatusNotifierItem", item_interface, "IconPixmap");
  ASSERT_NE(none, nullptr);
  // The property still exists and answers with an empty list, so a panel gets a valid reply
  // instead of an error.
  EXPECT_EQ(g_variant_n_children(none), 0u);
  g_variant_unref(none);
}

// Registration waits until the menu is on the bus, so once the watcher has it the menu can be read.
void wait_until_registered(Watcher& watcher, const TrayIcon& icon) {
  ASSERT_TRUE(watcher.output().wait_for_line("registered " + icon.bus_name() + " /StatusNotifierItem"));
}

TEST(TrayMenu, ExportsEntriesInOrderWithTheirKindsAndShortcuts) {
  Watcher watcher;
  Recorder recorder;
  // The last entry's accelerator is Ctrl and the plus key, so the parser has to tell the
  // separating plus from the plus that is the key.
  auto menu = framework::Menu::create({item("one", "One\u2026", "Ctrl+Space"), separator(), check("two", "Two", true),
                                       item("three", "Three", "Ctrl+Shift+Q", false), item("four", "Four", "Alt+F4"),
                                       item("five", "Five", "Ctrl++")});
  ASSERT_TRUE(menu) << menu.error().message;
  auto icon = build(recorder, *menu);
  ASSERT_TRUE(icon);
  wait_until_registered(watcher, *icon);
  Layout layout(icon->bus_name());
  ASSERT_TRUE(layout.ok());
  ASSERT_EQ(layout.entries.size(), 6u);
  const auto& e = layout.entries;
  EXPECT_EQ(e[0].text("label"), "One\u2026");
  // Shortcuts are exported with key names rather than the text given: Ctrl becomes Control, and
  // Space becomes space. Further down, Q becomes q although Shift is held, and the plus key is
  // spelled out.
  EXPECT_EQ(e[0].shortcut(), (std::vector<std::vector<std::string>>{{"Control", "space"}}));
  EXPECT_EQ(e[1].text("type"), "separator");
  EXPECT_EQ(e[2].text("label"), "Two");
  EXPECT_EQ(e[2].text("toggle-type"), "checkmark");
  EXPECT_EQ(e[2].number("toggle-state"), 1);
  EXPECT_EQ(e[3].flag("enabled"), false);
  EXPECT_EQ(e[3].shortcut(), (std::vector<std::vector<std::string>>{{"Control", "Shift", "q"}}));
  EXPECT_EQ(e[4].shortcut(), (std::vector<std::vector<std::string>>{{"Alt", "F4"}}));
  EXPECT_EQ(e[5].shortcut(), (std::vector<std::vector<std::string>>{{"Control", "plus"}}));
  // Enabled is dbusmenu's default, so an enabled entry may leave it out.
  EXPECT_NE(e[0].flag("enabled"), std::optional<bool>(false));
}

TEST(TrayMenu, ChoosingEntriesReportsIdsAndFlipsCheckMarks) {
  Watcher watcher;
  Recorder recorder;
  std::vector<std::string> everywhere;
  // The handler in build() fills recorder.menu, so for the first event an empty list means that
  // this listener ran too early. The listener is process-wide and holds references to locals, so
  // it has to be removed before the test ends.
  const auto token = framework::add_menu_listener([&](const framework::MenuEvent& event) {
    // Process-wide listeners hear an event after the menu's own handler.
    everywhere.push_back(event.id + (recorder.menu.empty() ? " first" : " after"));
  });
  auto pause = check("pause", "Pause");
  auto menu = framework::Menu::create({item("open", "Open"), separator(), pause, item("off", "Off", "", false)});
  ASSERT_TRUE(menu);
  auto icon = build(recorder, *menu);
  ASSERT_TRUE(icon);
  wait_until_registered(watcher, *icon);
  // The ids are read once and used for all the clicks below, so they have to stay the same when an
  // entry's check mark changes.
  Layout layout(icon->bus_name());
  ASSERT_EQ(layout.entries.size(), 4u);

  click(icon->bus_name(), layout.entries[2].id);
  ASSERT_TRUE(pump_until([&] { return recorder.menu.size() == 1; }));
  EXPECT_EQ(recorder.menu.back(), "pause");
  EXPECT_EQ(pause->checked().value(), true);
  // The item's own state was checked above; this asks the exported menu, which is what a panel
  // draws from.
  GVariant* state = call(icon->bus_name(), "/MenuBar", menu_interface, "GetProperty",
                         g_variant_new("(is)", layout.entries[2].id, "toggle-state"), "(v)");
  ASSERT_NE(state, nullptr);
  GVariant* value = nullptr;
  g_variant_get(state, "(v)", &value);
  EXPECT_EQ(g_variant_get_int32(value), 1);
  g_variant_unref(value);
  g_variant_unref(state);

  click(icon->bus_name(), layout.entries[2].id);
  ASSERT_TRUE(pump_until([&] { return recorder.menu.size() == 2; }));
  EXPECT_EQ(pause->checked().value(), false);

  // A separator and a disabled entry cannot be chosen; a plain entry can.
  click(icon->bus_name(), layout.entries[1].id);
  // The clicks that must have no effect are sent before the valid one. Had either been accepted,
  // its id would stand before `open` in the list.
  click(icon->bus_name(), layout.entries[3].id);
  click(icon->bus_name(), layout.entries[0].id);
  ASSERT_TRUE(pump_until([&] { return recorder.menu.size() == 3; }));
  // The wait above ends at the third event; this extra time lets a fourth, unwanted one show up.
  pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(recorder.menu, (std::vector<std::string>{"pause", "pause", "open"}));
  EXPECT_EQ(everywhere, (std::vector<std::string>{"pause after", "pause after", "open after"}));
  framework::remove_menu_listener(token);
}

TEST(TrayMenu, ChangesFromAnotherThreadReachTheExportedMenu) {
  Watcher watcher;
  Recorder recorder;
  auto target = item("updates", "Check");
  auto menu = framework::Menu::create({target});
  ASSERT_TRUE(menu);
  auto icon = build(recorder, *menu);
  ASSERT_TRUE(icon);
  wait_until_registered(watcher, *icon);
  std::thread worker([&] {
    ASSERT_TRUE(target->set_text("Checking\u2026"));
    ASSERT_TRUE(target->set_enabled(false));
  });
  // join() blocks the main thread and no events are handled meanwhile, so the setters must finish
  // without waiting for the main loop, or the test would hang here.
  worker.join();
  // The item gives its new text and state at once, while the exported menu catches up when the
  // main loop runs again.
  EXPECT_EQ(target->text(), "Checking\u2026");
  EXPECT_FALSE(target->enabled());
  // Each attempt fetches a new Layout, which runs the main loop itself during its call. An entry
  // without an `enabled` property does not pass, because an empty optional is not equal to false.
  EXPECT_TRUE(pump_until([&] {
    Layout layout(icon->bus_name());
    return layout.ok() && layout.entries.size() == 1 && layout.entries[0].text("label") == "Checking\u2026" &&
           layout.entries[0].flag("enabled") == false;
  }));
}

TEST(TrayMenu, BadItemsAndMenusAreRefused) {
  struct Case {
    std::string id;
    std::string text;
    std::string accelerator;
  };
  // In order: an empty id, text that is not UTF-8, an unknown modifier, a modifier without a key
  // and an unknown key.
  for (const Case& c : {Case{"", "No id", ""}, Case{"bad", "\xff\xfe", ""}, Case{"bad", "Bad", "Hyper+X"},
                        Case{"bad", "Bad", "Ctrl+"}, Case{"bad", "Bad", "Ctrl+NoSuchKey"}}) {
    auto made = framework::make_menu_item({.id = c.id, .text = c.text, .enabled = true, .accelerator = c.accelerator});
    EXPECT_FALSE(made) << "'" << c.id << "' '" << c.accelerator << "'";
  }

  auto plain = item("plain", "Plain");
  // checked() returns a result object, so false here means that a plain entry has no check state
  // at all, not that it is unchecked.
  EXPECT_FALSE(plain->checked());
  EXPECT_FALSE(plain->set_checked(true));
  // The byte 0xC3 starts a two-byte UTF-8 character that never ends. The refusal must leave the
  // old text in place, as the next check shows.
  EXPECT_FALSE(plain->set_text("\xc3"));
  EXPECT_EQ(plain->text(), "Plain");
  auto line = separator();
  EXPECT_FALSE(line->set_text("x"));
  EXPECT_FALSE(line->set_enabled(false));

  // A menu that is refused must not keep its items: `plain` appears twice here and is turned down,
  // yet creating `first` with it below has to succeed.
  EXPECT_FALSE(framework::Menu::create({plain, plain}));
  EXPECT_FALSE(framework::Menu::create({nullptr}));
  auto first = framework::Menu::create({plain});
  ASSERT_TRUE(first);
  EXPECT_FALSE(framework::Menu::create({plain})) << "an item belongs to one menu only";
}

}  // namespace
