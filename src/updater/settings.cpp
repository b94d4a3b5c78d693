/*
 * Builds the updater's settings from the app's configuration, the bundle type and fixed network
 * limits, and offers helpers for the signing key and the feed's host. updater_settings assembles a
 * fresh value on each call, so a check works from its own copy. In test builds, environment
 * variables can replace the endpoint, the CA file, the limits and the key.
 */
#include "updater/settings.hpp"

#include <cstdio>
#include <cstdlib>

#include "framework/app.hpp"
#include "framework/updater/feed.hpp"

namespace pellory::updater {

std::vector<std::string> feed_entries_for(shell::BundleType bundle) {
  // No architecture name means no feed for this build; callers read the empty list that way.
  if (std::string_view(feed_arch).empty()) return {};
  return framework::updater::feed_entries(feed_target, feed_arch, shell::bundle_type_name(bundle));
}

UpdaterSettings updater_settings(framework::App& app) {
  UpdaterSettings s;
  s.running_version = app.context().identity.version;
  const auto& config = app.context().components.value("updater", nlohmann::json::object());
  std::string endpoint;
  // Only the first endpoint is used. A missing, empty or wrongly typed list leaves the string
  // empty instead of failing here.
  if (auto e = config.find("endpoints"); e != config.end() && e->is_array() && !e->empty() && (*e)[0].is_string())
    endpoint = (*e)[0].get<std::string>();
  s.pubkey = config.value("pubkey", std::string());
  // Defaults to true, so a configuration that leaves the member out gets the stricter check.
  s.require_signed_version = config.value("requireSignedVersion", true);
  s.entries = feed_entries_for(shell::bundle_type());
  s.feed_limits.connect_timeout = std::chrono::seconds(15);
  s.feed_limits.total_timeout = std::chrono::seconds(60);
  s.feed_limits.stall_time = std::chrono::seconds(30);
  // The feed is a small document, so 1 MiB and one minute are enough; the package below gets 512
  // MiB and 30 minutes.
  s.feed_limits.max_bytes = 1024 * 1024;
  s.download_limits.connect_timeout = std::chrono::seconds(15);
  s.download_limits.total_timeout = std::chrono::seconds(1800);
  s.download_limits.stall_time = std::chrono::seconds(60);
  s.download_limits.max_bytes = 512ull * 1024 * 1024;
  s.feed_limits.user_agent = s.download_limits.user_agent =
      app.context().identity.product_name + "/" + s.running_version;
#ifdef PELLORY_TEST_BUILD
  // Test builds only: a loopback feed, a test CA and shorter limits.
  if (const char* e = std::getenv("PELLORY_TEST_UPDATE_ENDPOINT"); e && *e) endpoint = e;
  if (const char* ca = std::getenv("PELLORY_TEST_CA_FILE"); ca && *ca)
    s.feed_limits.ca_file = s.download_limits.ca_file = ca;
  // "connect,total,stall,max_bytes[,package_max_bytes]" in seconds and bytes; the last one, when
  // given, caps the package alone.
  if (const char* l = std::getenv("PELLORY_TEST_FETCH_LIMITS")) {
    long connect = 0, total = 0, stall = 0;
    unsigned long long max_bytes = 0, package_max_bytes = 0;
    const int fields =
        std::sscanf(l, "%ld,%ld,%ld,%llu,%llu", &connect, &total, &stall, &max_bytes, &package_max_bytes);
    // Applied as a whole or not at all. "5,20,10,1000" caps both transfers at 1000 bytes;
    // "5,20,10,1000,5000" then raises the package alone to 5000. A fifth field of 0 rejects the
    // whole text.
    if ((fields == 4 || (fields == 5 && package_max_bytes > 0)) && connect > 0 && total > 0 && stall > 0 &&
        max_bytes > 0) {
      for (auto* limits : {&s.feed_limits, &s.download_limits}) {
        limits->connect_timeout = std::chrono::seconds(connect);
        limits->total_timeout = std::chrono::seconds(total);
        limits->stall_time = std::chrono::seconds(stall);
        limits->max_bytes = max_bytes;
      }
      if (fields == 5) s.download_limits.max_bytes = package_max_bytes;
    }
  }
#endif
  // Comes last because a test build may have replaced the endpoint above.
  s.feed_url = framework::updater::endpoint_url(endpoint, feed_target, feed_arch);
  return s;
}

framework::Result<framework::updater::PublicKey> signing_key(const UpdaterSettings& settings) {
#ifdef PELLORY_TEST_BUILD
  if (const char* k = std::getenv("PELLORY_TEST_UPDATE_PUBKEY"); k && *k)
    return framework::updater::parse_public_key(k);
#endif
  return framework::updater::parse_public_key_base64_file(settings.pubkey);
}

// Keeps the scheme and cuts at the first slash after it; the 3 skips "://", whose own slashes
// would otherwise match. With no later slash, npos makes substr return the whole text, and text
// without a scheme comes back unchanged.
std::string update_host(const std::string& feed_url) {
  auto scheme_end = feed_url.find("://");
  if (scheme_end == std::string::npos) return feed_url;
  auto host_end = feed_url.find('/', scheme_end + 3);
  return feed_url.substr(0, host_end);
}

}  // namespace pellory::updater
