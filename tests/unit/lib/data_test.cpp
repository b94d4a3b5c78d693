// The permission data as written in config/permissions: the manifests, their default sets and
// the capabilities, checked by reading the files themselves.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Paths are taken from the source tree, not the working directory, so the tests can be started
// from anywhere. A missing file is first reported by name; EXPECT is used because ASSERT cannot
// leave a function that returns a value. Parsing then goes on with the failed stream and throws,
// which ends the calling test.
json read(const std::string& relative) {
  std::ifstream in(std::string(PELLORY_SOURCE_DIR) + "/" + relative);
  EXPECT_TRUE(in) << relative;
  return json::parse(in);
}

// Commands are written with underscores and permission identifiers with hyphens, so
// deep_link_ready becomes deep-link-ready and then allow-deep-link-ready. The parameter is a copy,
// which leaves the caller's string as it was.
std::string hyphenated(std::string command) {
  std::replace(command.begin(), command.end(), '_', '-');
  return command;
}

// manifest key -> permission identifiers, expanded by the allow/deny rule.
struct Manifests {
  // Keys in the order of the file, which the two maps below lose because they sort by key.
  std::vector<std::string> order;
  std::map<std::string, std::set<std::string>> permissions;
  std::map<std::string, json> defaults;  // null: no default set
};

// Each command gives two identifiers and each extra permission gives one. Three commands and one
// extra permission therefore make 3 * 2 + 1 = 7, the count expected for opener.
Manifests load_manifests() {
  Manifests m;
  const json data = read("config/permissions/manifests.json");
  for (const auto& entry : data["manifests"]) {
    const std::string key = entry["key"];
    m.order.push_back(key);
    // Indexing creates the entry even when the manifest has no commands. The core manifest depends
    // on this: without an entry, resolves() would reject core:default.
    auto& ids = m.permissions[key];
    for (const auto& command : entry["commands"]) {
      // The insertion fails for an identifier already present, so a command listed twice, or two
      // names that differ only in underscore and hyphen, is reported here instead of vanishing in
      // the set.
      EXPECT_TRUE(ids.insert("allow-" + hyphenated(command)).second) << key << " " << command;
      EXPECT_TRUE(ids.insert("deny-" + hyphenated(command)).second) << key << " " << command;
    }
    // The key is optional, and an absent one counts as an empty list.
    for (const auto& extra : entry.value("extraPermissions", json::array()))
      EXPECT_TRUE(ids.insert(extra["identifier"].get<std::string>()).second) << key;
    // Read without a fallback, so each manifest has to carry the key and write null when it has no
    // default set.
    m.defaults[key] = entry["default"];
  }
  return m;
}

// Whether a reference ("manifest:identifier", or a bare identifier of the application's own
// manifest) names a permission or a default set that exists.
bool resolves(const Manifests& m, const std::string& reference) {
  // The split is at the last colon because manifest keys may contain one themselves. With
  // core:window:allow-hide the key is core:window and the identifier allow-hide; splitting at the
  // first colon would look in core.
  const auto colon = reference.rfind(':');
  const std::string key = colon == std::string::npos ? "__app-acl__" : reference.substr(0, colon);
  const std::string id = colon == std::string::npos ? reference : reference.substr(colon + 1);
  auto it = m.permissions.find(key);
  if (it == m.permissions.end()) return false;
  // The name default is not among the stored permissions, so it is answered from the default sets.
  // An empty set still resolves, null does not. Both maps hold the same keys, so at() finds the
  // entry.
  if (id == "default") return !m.defaults.at(key).is_null();
  return it->second.contains(id);
}

TEST(PermissionData, NineteenManifestsInContextOrder) {
  const auto m = load_manifests();
  // A vector comparison, so a manifest that is added, dropped or moved fails here.
  EXPECT_EQ(m.order, (std::vector<std::string>{"__app-acl__", "autostart", "core", "core:app", "core:event",
                                               "core:image", "core:menu", "core:path", "core:resources", "core:tray",
                                               "core:webview", "core:window", "deep-link", "global-shortcut", "log",
                                               "notification", "opener", "updater", "window-state"}));
}

TEST(PermissionData, PermissionCountsPerManifest) {
  const auto m = load_manifests();
  const std::map<std::string, std::size_t> expected = {
      {"__app-acl__", 10},  {"autostart", 6},     {"core", 0},       {"core:app", 32},        {"core:event", 8},
      {"core:image", 10},   {"core:menu", 44},    {"core:path", 16}, {"core:resources", 2},   {"core:tray", 24},
      {"core:webview", 36}, {"core:window", 158}, {"deep-link", 8},  {"global-shortcut", 10}, {"log", 2},
      {"notification", 34}, {"opener", 7},        {"updater", 8},    {"window-state", 6}};
  std::size_t total = 0;
  for (const auto& [key, ids] : m.permissions) {
    // A manifest missing from the expected table makes at() throw.
    EXPECT_EQ(ids.size(), expected.at(key)) << key;
    total += ids.size();
  }
  // The loop visits only what was loaded, so it would not notice a manifest that disappeared with
  // its permissions; the total does.
  EXPECT_EQ(total, 421u);
}

TEST(PermissionData, ApplicationManifestHasItsTenPermissionsAndNoDefaultSet) {
  const auto m = load_manifests();
  EXPECT_EQ(m.permissions.at("__app-acl__"),
            (std::set<std::string>{"allow-deep-link-ready", "deny-deep-link-ready", "allow-secrets-delete",
                                   "deny-secrets-delete", "allow-secrets-get", "deny-secrets-get", "allow-secrets-set",
                                   "deny-secrets-set", "allow-sync-paused", "deny-sync-paused"}));
  // With null here, a reference to the application's default set does not resolve, so a capability
  // has to name the application's permissions one by one.
  EXPECT_TRUE(m.defaults.at("__app-acl__").is_null());
}

// Two forms of member are accepted. The core set refers to the default sets of other manifests by
// full reference, while the rest name permissions of their own manifest without a prefix.
TEST(PermissionData, EveryDefaultSetMemberResolvesWithinItsManifest) {
  const auto m = load_manifests();
  for (const auto& [key, members] : m.defaults) {
    if (members.is_null()) continue;
    std::set<std::string> seen;
    for (const auto& member : members) {
      const std::string id = member;
      EXPECT_TRUE(seen.insert(id).second) << key << " lists " << id << " twice";
      if (key == "core") {
        // Going through resolves() also proves that the manifest referred to has a default set of
        // its own and not null.
        EXPECT_TRUE(id.starts_with("core:") && id.ends_with(":default") && resolves(m, id)) << id;
      } else {
        EXPECT_EQ(id.find(':'), std::string::npos) << key << ": " << id;
        EXPECT_TRUE(m.permissions.at(key).contains(id)) << key << ": " << id;
        // A deny- identifier exists in the manifest as well and would pass the check above, so the
        // prefix is tested separately.
        EXPECT_TRUE(id.starts_with("allow-")) << key << ": a default set grants, " << id;
      }
    }
  }
}

TEST(PermissionData, CoreDefaultIsTheNineCoreDefaultSets) {
  const auto m = load_manifests();
  // JSON arrays compare element by element, so the order counts too.
  EXPECT_EQ(m.defaults.at("core"), json({"core:path:default", "core:event:default", "core:window:default",
                                         "core:webview:default", "core:app:default", "core:image:default",
                                         "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_TRUE(m.permissions.at("core").empty());
}

TEST(PermissionData, DefaultSetsThatThePagesRelyOn) {
  const auto m = load_manifests();
  EXPECT_TRUE(m.defaults.at("global-shortcut").empty());
  EXPECT_EQ(m.defaults.at("deep-link"), json({"allow-get-current"}));
  // Two kinds of permission work together here: the first two come from commands, the last is the
  // extra permission that carries the address scope.
  EXPECT_EQ(m.defaults.at("opener"), json({"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  // Window defaults only read, plus the maximise toggle of drag regions: nothing hides, shows,
  // closes, moves or resizes a window.
  for (const auto& member : m.defaults.at("core:window")) {
    const std::string id = member;
    // Readers are recognised by the is- and get- prefixes or by this list of names that have
    // neither. A new reading command without such a prefix has to be added to the list.
    const bool reading =
        id.starts_with("allow-is-") || id.starts_with("allow-get-") ||
        std::set<std::string>{"allow-scale-factor",       "allow-inner-position",  "allow-outer-position",
                              "allow-inner-size",         "allow-outer-size",      "allow-title",
                              "allow-current-monitor",    "allow-primary-monitor", "allow-monitor-from-point",
                              "allow-available-monitors", "allow-cursor-position", "allow-theme",
                              "allow-activity-name",      "allow-scene-identifier"}
            .contains(id);
    EXPECT_TRUE(reading || id == "allow-internal-toggle-maximize") << id;
  }
  // The exact size also keeps the loop above from passing on an empty set.
  EXPECT_EQ(m.defaults.at("core:window").size(), 28u);
}

TEST(PermissionData, OpenerScopeIsOnlyWebMailAndTelephone) {
  const json data = read("config/permissions/manifests.json");
  for (const auto& entry : data["manifests"]) {
    if (entry["key"] != "opener") {
      EXPECT_FALSE(entry.contains("extraPermissions")) << entry["key"];
      continue;
    }
    // Has to stop the test on failure, since the next line indexes the first element.
    ASSERT_EQ(entry["extraPermissions"].size(), 1u);
    const auto& extra = entry["extraPermissions"][0];
    EXPECT_EQ(extra["identifier"], "allow-default-urls");
    EXPECT_EQ(extra["scope"]["allow"],
              json::parse(R"([{"url":"mailto:*"},{"url":"tel:*"},{"url":"http://*"},{"url":"https://*"}])"));
    EXPECT_EQ(extra["scope"]["deny"], json::array());
  }
}

TEST(PermissionData, EveryCapabilityReferenceResolves) {
  const auto m = load_manifests();
  const auto data = read("config/permissions/capabilities.json");
  std::set<std::string> windows;
  for (const auto& capability : data["capabilities"]) {
    for (const auto& label : capability["windows"]) windows.insert(label.get<std::string>());
    for (const auto& reference : capability["permissions"])
      EXPECT_TRUE(resolves(m, reference)) << capability["identifier"] << ": " << reference;
  }
  EXPECT_EQ(windows, (std::set<std::string>{"main", "quickadd"}));
  // These entries need a manifest prefix: the search is for :deny- with its colon, so a bare
  // deny-secrets-get would resolve but still fail.
  for (const auto& reference : data["deniedToEveryPage"]) {
    EXPECT_TRUE(resolves(m, reference)) << reference;
    EXPECT_NE(reference.get<std::string>().find(":deny-"), std::string::npos) << reference;
  }
}

TEST(PermissionData, CapabilitiesGrantWhatEachWindowNeeds) {
  const auto data = read("config/permissions/capabilities.json");
  // The capabilities are picked by position below, main first and quickadd second, so swapping
  // them in the file fails this test even if their contents stay the same.
  ASSERT_EQ(data["capabilities"].size(), 2u);
  const auto& main = data["capabilities"][0];
  const auto& quickadd = data["capabilities"][1];
  EXPECT_EQ(main["windows"], json({"main"}));
  // The core default sets contain no start-dragging, so it is granted by name. For the opener both
  // parts are listed, the command and the scope of addresses it may open.
  EXPECT_EQ(main["permissions"],
            json({"core:default", "core:window:allow-start-dragging", "core:window:allow-internal-toggle-maximize",
                  "autostart:default", "notification:allow-is-permission-granted",
                  "notification:allow-request-permission", "notification:allow-notify", "opener:allow-open-url",
                  "opener:allow-default-urls", "updater:default", "allow-deep-link-ready", "allow-secrets-delete",
                  "allow-secrets-get", "allow-secrets-set", "allow-sync-paused"}));
  EXPECT_EQ(quickadd["windows"], json({"quickadd"}));
  // The small window may hide itself and read a secret, but gets no permission to store or delete
  // one.
  EXPECT_EQ(quickadd["permissions"], json({"core:default", "core:window:allow-hide", "allow-secrets-get"}));
  EXPECT_EQ(data["shellEvents"], json({"deep-link", "sync-paused"}));
}

}  // namespace
