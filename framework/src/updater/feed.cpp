/*
 * Turns an update feed's JSON text into one release: version, https address and signature. Details
 * come from the first matching entry under "platforms", or from the top level when the feed has no
 * such key. The helpers below build the strings that go with this: the feed's address from a
 * template, and the entry names in order of preference.
 */
#include "framework/updater/feed.hpp"

#include <nlohmann/json.hpp>

#include "framework/updater/version.hpp"

namespace framework::updater {
namespace {

Error bad(std::string message) { return make_error(ErrorKind::feed, std::move(message)); }

// The prefix where starts each error text, so the same checks serve a platform entry and the whole
// feed.
Result<FeedRelease> release_of(const nlohmann::json& entry, std::string version, const std::string& where) {
  if (!entry.is_object()) return bad(where + " is not an object");
  auto url = entry.find("url");
  auto signature = entry.find("signature");
  if (url == entry.end() || !url->is_string()) return bad(where + " has no download address");
  if (signature == entry.end() || !signature->is_string()) return bad(where + " has no signature");
  auto address = url->get<std::string>();
  if (!address.starts_with("https://")) return bad(where + " has a download address that is not https: " + address);
  return FeedRelease{std::move(version), std::move(address), signature->get<std::string>()};
}

}  // namespace

Result<FeedRelease> parse_feed(std::string_view document, const std::vector<std::string>& entries) {
  // With exceptions turned off, malformed text gives a discarded value instead of throwing.
  auto json = nlohmann::json::parse(document, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return bad("the update feed is not a JSON object");
  auto version = json.find("version");
  if (version == json.end() || !version->is_string()) return bad("the update feed names no version");
  auto text = version->get<std::string>();
  // Parsed just to check it; the release keeps the text as written.
  if (!parse_version(text)) return bad("the update feed's version is not a semantic version: " + text);
  if (auto platforms = json.find("platforms"); platforms != json.end()) {
    if (!platforms->is_object()) return bad("the update feed's platforms are not an object");
    // The first name found decides: if its entry is faulty, that error is returned and later names
    // are not tried.
    for (const auto& name : entries)
      if (auto entry = platforms->find(name); entry != platforms->end())
        return release_of(*entry, text, "the feed entry " + name);
    std::string names;
    for (const auto& name : entries) names += (names.empty() ? "" : ", ") + name;
    return bad("the update feed has no entry for this platform (" + names + ")");
  }
  return release_of(json, text, "the update feed");
}

std::string endpoint_url(std::string_view endpoint_template, std::string_view target, std::string_view arch) {
  std::string out(endpoint_template);
  auto replace = [&out](std::string_view what, std::string_view with) {
    // The search resumes after the inserted text, so a value that contains its own placeholder
    // cannot loop forever.
    for (auto at = out.find(what); at != std::string::npos; at = out.find(what, at + with.size()))
      out.replace(at, what.size(), with);
  };
  replace("{{target}}", target);
  replace("{{arch}}", arch);
  return out;
}

// Most specific first: "linux", "x86_64", "deb" gives "linux-x86_64-deb", then "linux-x86_64".
std::vector<std::string> feed_entries(std::string_view target, std::string_view arch, std::string_view bundle) {
  std::string base = std::string(target) + "-" + std::string(arch);
  if (bundle.empty()) return {base};
  return {base + "-" + std::string(bundle), base};
}

}  // namespace framework::updater
