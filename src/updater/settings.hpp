#pragma once
// What the update component is given: the feed address, the signing key, the feed entries of
// this platform and the request limits.
#include <string>
#include <vector>

#include "framework/result.hpp"
#include "framework/updater/http.hpp"
#include "framework/updater/signature.hpp"
#include "shell/bundle_type.hpp"

namespace framework {
class App;
}

namespace pellory::updater {

inline constexpr char feed_target[] = "linux";
#if defined(__x86_64__)
inline constexpr char feed_arch[] = "x86_64";
#elif defined(__aarch64__)
inline constexpr char feed_arch[] = "aarch64";
#else
inline constexpr char feed_arch[] = "";
#endif

struct UpdaterSettings {
  std::string running_version;
  std::string feed_url;  // the endpoint with target and arch filled in
  std::string pubkey;    // base64 of the two-line minisign public-key file
  bool require_signed_version = true;
  std::vector<std::string> entries;  // most specific first
  framework::updater::FetchLimits feed_limits;
  framework::updater::FetchLimits download_limits;
};

// Feed entries for an install kind; empty when this architecture has no feed.
std::vector<std::string> feed_entries_for(shell::BundleType bundle);

UpdaterSettings updater_settings(framework::App& app);

// The signing key: the built-in one; a test build also takes PELLORY_TEST_UPDATE_PUBKEY.
framework::Result<framework::updater::PublicKey> signing_key(const UpdaterSettings& settings);

// "https://host" of the feed address, for the apt repository record.
std::string update_host(const std::string& feed_url);

}  // namespace pellory::updater
