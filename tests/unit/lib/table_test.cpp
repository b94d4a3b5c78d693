// The resolved command table the bridge checks, as the shell's context carries it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/acl.hpp"
#include "lib/commands.hpp"
#include "lib/context.hpp"
#include "lib/plugins.hpp"
#include "security_tables.hpp"

namespace {

using Labels = std::set<std::string>;
// Window labels as the table stores them; each key below is given one of these three sets.
const Labels both{"main", "quickadd"};
const Labels main_only{"main"};
const Labels quickadd_only{"quickadd"};

// Splits at white space. Lists that run over several string literals need the blank at the end of
// each piece, or the last name of one line and the first of the next become one word.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The table a window's capabilities grant, component by component.
std::map<std::string, Labels> granted_table() {
  std::map<std::string, Labels> table;
  // The prefix names the component in the form used by the bridge, such as plugin:window|hide. The
  // application's own commands have none.
  auto add = [&](const std::string& prefix, const std::string& commands, const Labels& labels) {
    for (const auto& c : words(commands)) {
      // An existing key is not overwritten, so a command listed twice is reported and keeps its
      // first labels. A key therefore has to be listed once with all its windows.
      auto [it, fresh] = table.emplace(prefix + c, labels);
      EXPECT_TRUE(fresh) << prefix + c << " listed twice";
    }
  };
  add("", "secrets_get", both);
  add("", "deep_link_ready secrets_delete secrets_set sync_paused", main_only);
  add("plugin:app|",
      "bundle_type identifier name register_listener remove_listener supports_multiple_windows version "
      "framework_version",
      both);
  add("plugin:event|", "emit emit_to listen unlisten", both);
  add("plugin:image|", "from_bytes from_path new rgba size", both);
  add("plugin:menu|",
      "append create_default get insert is_checked is_enabled items new popup prepend remove remove_at "
      "set_accelerator set_as_app_menu set_as_help_menu_for_nsapp set_as_window_menu "
      "set_as_windows_menu_for_nsapp set_checked set_enabled set_icon set_text text",
      both);
  add("plugin:path|", "basename dirname extname is_absolute join normalize resolve resolve_directory", both);
  add("plugin:resources|", "close", both);
  add("plugin:tray|",
      "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template set_menu "
      "set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible",
      both);
  add("plugin:webview|", "get_all_webviews internal_toggle_devtools webview_position webview_size", both);
  add("plugin:window|",
      "activity_name available_monitors current_monitor cursor_position get_all_windows "
      "inner_position inner_size internal_toggle_maximize is_always_on_top is_closable is_decorated "
      "is_enabled is_focused is_fullscreen is_maximizable is_maximized is_minimizable is_minimized "
      "is_resizable is_visible monitor_from_point outer_position outer_size primary_monitor "
      "scale_factor scene_identifier theme title",
      both);
  // Listed apart from the window commands above because these two go to one window each.
  add("plugin:window|", "start_dragging", main_only);
  add("plugin:window|", "hide", quickadd_only);
  add("plugin:autostart|", "disable enable is_enabled", main_only);
  add("plugin:notification|", "is_permission_granted notify request_permission", main_only);
  add("plugin:opener|", "open_url", main_only);
  add("plugin:updater|", "check download download_and_install install", main_only);
  return table;
}

// What no page may call whatever its capability grants: image files by path, the
// notification-area icon, new menus, and starting an update installation.
std::map<std::string, Labels> withheld_table() {
  // Three image and menu keys, twelve tray keys and two updater keys make 17 that are granted but
  // withheld.
  std::map<std::string, Labels> table;
  for (const auto& key : words("plugin:image|from_path plugin:menu|new plugin:menu|create_default")) table[key] = both;
  for (const auto& c :
       words("get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template "
             "set_menu set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip set_visible"))
    table["plugin:tray|" + c] = both;
  // Only main is named, as only main was granted the updater; the table records what was taken
  // away, not everyone who is refused.
  table["plugin:updater|install"] = main_only;
  table["plugin:updater|download_and_install"] = main_only;
  return table;
}

// Copies the labels into ordinary sets, so their order does not affect the comparison.
std::map<std::string, Labels> allowed_of(const framework::Acl& acl) {
  std::map<std::string, Labels> out;
  for (const auto& [key, labels] : acl.allowed) out[key] = Labels(labels.begin(), labels.end());
  return out;
}

struct ResolvedTable : ::testing::Test {
  // Built once and shared by the tests of this suite, which only read it. A test that changed it
  // would affect those after it.
  static inline std::optional<framework::Context> context;
  static void SetUpTestSuite() {
    auto made = pellory::lib::generate_context();
    // On failure this leaves the function before the assignment, so context stays empty.
    ASSERT_TRUE(made) << made.error().message;
    context = std::move(*made);
  }
};

TEST_F(ResolvedTable, CapabilitiesResolveToTheHundredAndTenKeys) {
  const auto granted = granted_table();
  EXPECT_EQ(granted.size(), 110u);
  // What the tables allow plus what the page denials took away is exactly what was granted.
  std::map<std::string, Labels> resolved = allowed_of(context->acl);
  // Indexing brings back keys that the denials removed altogether, and insertion adds windows to
  // keys that kept some. The result should be the table before the denials.
  for (const auto& [key, labels] : pellory::generated::withheld_grants())
    resolved[key].insert(labels.begin(), labels.end());
  EXPECT_EQ(resolved, granted);
}

TEST_F(ResolvedTable, PagesAreDeniedImagePathsTheTrayNewMenusAndInstalling) {
  std::map<std::string, Labels> withheld;
  for (const auto& [key, labels] : pellory::generated::withheld_grants())
    withheld[key] = Labels(labels.begin(), labels.end());
  // Checked twice, first as the generated list and then through the check itself, so a grant that
  // is listed as withheld but still permitted is caught.
  EXPECT_EQ(withheld, withheld_table());
  for (const auto& [key, labels] : withheld_table())
    for (const auto& label : labels) EXPECT_FALSE(context->acl.permits(label, key)) << label << " " << key;
}

TEST_F(ResolvedTable, AllowedKeysPerWindow) {
  auto expected = granted_table();
  for (const auto& [key, labels] : withheld_table())
    for (const auto& label : labels) expected[key].erase(label);
  // A key that no window may use is absent from the allowed table, not present with an empty set,
  // so it has to go here too. All 17 withheld keys lose their last window, leaving 110 - 17 = 93.
  std::erase_if(expected, [](const auto& entry) { return entry.second.empty(); });
  EXPECT_EQ(allowed_of(context->acl), expected);
  EXPECT_EQ(expected.size(), 93u);
}

TEST_F(ResolvedTable, EdgeCasesOfTheCheck) {
  const auto& acl = context->acl;
  struct Case {
    const char* window;
    const char* key;
    bool allowed;
  };
  // The cases pair commands that one window has and the other lacks, window and opener commands
  // that were not granted, and a label that belongs to no capability.
  const Case cases[] = {
      {"quickadd", "secrets_get", true},
      {"quickadd", "plugin:window|hide", true},
      {"quickadd", "deep_link_ready", false},
      {"quickadd", "secrets_set", false},
      {"quickadd", "secrets_delete", false},
      {"quickadd", "sync_paused", false},
      {"quickadd", "plugin:opener|open_url", false},
      {"quickadd", "plugin:window|start_dragging", false},
      {"main", "plugin:window|hide", false},
      {"main", "plugin:window|start_dragging", true},
      {"main", "plugin:window|internal_toggle_maximize", true},
      {"main", "plugin:opener|open_url", true},
      {"main", "plugin:window|close", false},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:opener|open_path", false},
      {"main", "plugin:updater|check", true},
      {"main", "plugin:event|listen", true},
      {"quickadd", "plugin:event|listen", true},
      {"other", "secrets_get", false},
  };
  for (const auto& c : cases) EXPECT_EQ(acl.permits(c.window, c.key), c.allowed) << c.window << " " << c.key;
}

// Known and permitted are separate facts: a manifest makes a command known, but only a capability
// lets a window call it.
TEST_F(ResolvedTable, ComponentsThePagesNeverCallAreKnownButAllowedNowhere) {
  const auto& acl = context->acl;
  for (const auto* key :
       {"plugin:deep-link|get_current", "plugin:deep-link|register", "plugin:global-shortcut|register",
        "plugin:global-shortcut|unregister_all", "plugin:log|log", "plugin:window-state|filename",
        "plugin:window-state|save_window_state", "plugin:window-state|restore_state"}) {
    EXPECT_TRUE(acl.known.contains(key)) << key;
    for (const auto* window : {"main", "quickadd"}) EXPECT_FALSE(acl.permits(window, key)) << window << " " << key;
  }
  // The manifests hold 421 permissions, one of them an extra without a command. The other 420 are
  // allow and deny pairs, which gives 210 commands.
  EXPECT_EQ(acl.known.size(), 210u);  // every command of the nineteen manifests
}

TEST_F(ResolvedTable, NamesInNoManifestAreRefusedBeforeDispatch) {
  EXPECT_TRUE(context->acl.refuse_unknown);
  // Names match by exact case, so Secrets_get and Hide are unknown although secrets_get and hide
  // exist. The verdict has to be unknown, and permits() has to refuse them as well.
  for (const auto* key : {"Secrets_get", "secrets_list", "plugin:nothing|here", "plugin:window|Hide"}) {
    EXPECT_EQ(context->acl.check("main", key), framework::Acl::Verdict::unknown) << key;
    for (const auto* window : {"main", "quickadd"}) EXPECT_FALSE(context->acl.permits(window, key)) << key;
  }
}

// The code's command table and the program's own published set name the same commands, so the
// check that refuses unknown names never refuses a real command and never lets one through unseen.
TEST_F(ResolvedTable, TheCommandTableAndTheAppsOwnPermissionSetMatch) {
  // Commands that the code has but the manifests deliberately do not name; for these the test
  // expects the opposite.
  const auto unpublished = pellory::lib::unpublished_commands();
  auto is_unpublished = [&](const std::string& name) {
    return std::find(unpublished.begin(), unpublished.end(), name) != unpublished.end();
  };
  std::set<std::string> in_code;
  for (const auto& command : pellory::lib::app_commands()) {
    // Collects the names for the comparison below and reports a command defined twice.
    EXPECT_TRUE(in_code.insert(command.name).second) << command.name << " twice";
    EXPECT_TRUE(command.handler) << command.name;
    if (is_unpublished(command.name)) {
      // An unpublished command must stay out of the known set; once it is published, it has to
      // leave the unpublished list.
      EXPECT_FALSE(context->acl.known.contains(command.name)) << command.name;
    } else {
      EXPECT_TRUE(context->acl.known.contains(command.name)) << command.name << " is not in the published set";
    }
  }
  std::set<std::string> published;
  // Each entry is a pair of manifest key and manifest. The commands are read from both the allow
  // and the deny lists, so a name that appears in only one of them is still collected.
  for (const auto& entry : context->permission_manifests) {
    if (entry[0] != "__app-acl__") continue;
    for (const auto& [id, permission] : entry[1]["permissions"].items())
      for (const char* which : {"allow", "deny"})
        for (const auto& command : permission["commands"][which]) published.insert(command.get<std::string>());
  }
  // Without this, an empty set would let the next loop pass with nothing compared.
  ASSERT_FALSE(published.empty());
  // The other direction: the loop over the code finds commands missing from the manifests, this
  // one finds names without code behind them.
  for (const auto& name : published) EXPECT_TRUE(in_code.contains(name)) << name << " is published but has no command";
  for (const auto& name : unpublished) EXPECT_TRUE(in_code.contains(name)) << name;
}

TEST_F(ResolvedTable, CommandsRunWhereTheirDefinitionSays) {
  std::map<std::string, framework::CommandThread> threads;
  // Looked up with at() below, so a command that was removed or renamed throws instead of passing
  // with a default value.
  for (const auto& command : pellory::lib::app_commands()) threads[command.name] = command.thread;
  using T = framework::CommandThread;
  EXPECT_EQ(threads.at("deep_link_ready"), T::main);
  EXPECT_EQ(threads.at("sync_paused"), T::main);
  for (const auto* name : {"secrets_get", "secrets_set", "secrets_delete"})
    EXPECT_EQ(threads.at(name), T::blocking_pool) << name;
}

TEST_F(ResolvedTable, EveryShellPluginCommandIsInTheTable) {
  // A command a plugin registers but no manifest names would pass the check unseen.
  for (const auto& plugin : pellory::lib::shell_plugins())
    for (const auto& [command, handler] : plugin.commands) {
      // Puts the key together in the bridge's form, so a plugin called opener with the command
      // open_url is looked up as plugin:opener|open_url.
      const std::string key = "plugin:" + plugin.name + "|" + command;
      EXPECT_TRUE(context->acl.known.contains(key)) << key;
    }
}

TEST_F(ResolvedTable, OpenerGlobalScopeAndShellEvents) {
  // One scope only, and it must be there before at() asks for it.
  ASSERT_EQ(context->acl.global_scopes.size(), 1u);
  const auto& scope = context->acl.global_scopes.at("opener");
  EXPECT_EQ(scope.allow, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(scope.deny.empty());
  // The same two names that the capabilities file lists as shell events.
  EXPECT_EQ(context->acl.reserved_events, (std::set<std::string, std::less<>>{"deep-link", "sync-paused"}));
}

TEST_F(ResolvedTable, ContextKeepsThePublishedManifestsInOrder) {
  const auto& manifests = context->permission_manifests;
  // Guards the fixed positions used below, from 0 to 18.
  ASSERT_EQ(manifests.size(), 19u);
  EXPECT_EQ(manifests[0][0], "__app-acl__");
  EXPECT_EQ(manifests[18][0], "window-state");
  std::size_t permissions = 0;
  for (const auto& entry : manifests) permissions += entry[1]["permissions"].size();
  EXPECT_EQ(permissions, 421u);
  const auto& window = manifests[11];
  EXPECT_EQ(window[0], "core:window");
  // An allow permission carries its command in the allow list and a deny permission in the deny
  // list, under the full bridge key.
  EXPECT_EQ(window[1]["permissions"]["allow-hide"]["commands"]["allow"], nlohmann::json({"plugin:window|hide"}));
  EXPECT_EQ(window[1]["permissions"]["deny-hide"]["commands"]["deny"], nlohmann::json({"plugin:window|hide"}));
  EXPECT_EQ(window[1]["default_permission"]["identifier"], "default");
  // The application's own commands appear without a plugin prefix.
  EXPECT_EQ(manifests[0][1]["permissions"]["allow-secrets-get"]["commands"]["allow"], nlohmann::json({"secrets_get"}));
  // A manifest without a default set has no such key here, whereas the configuration file writes
  // null.
  EXPECT_FALSE(manifests[0][1].contains("default_permission"));
}

// The granted table gives both windows internal_toggle_devtools and nothing withholds it, so the
// command table alone does not settle this; the flag of each window is checked instead.
TEST_F(ResolvedTable, DeveloperToolsAreOffInEveryWindow) {
  for (const auto& window : context->windows) EXPECT_FALSE(window.devtools) << window.label;
}

}  // namespace
