#pragma once
// The update feed: one JSON document per platform naming the newest version, where to get its
// package and the package's signature.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace framework::updater {

struct FeedRelease {
  std::string version;
  std::string url;        // https only
  std::string signature;  // the contents of the package's minisign signature file
};

// Looks up the first of `entries` under "platforms", or the top-level "url"/"signature" of a
// single-platform document. Errors name what is wrong with the document.
Result<FeedRelease> parse_feed(std::string_view document, const std::vector<std::string>& entries);

// "{{target}}" and "{{arch}}" of an endpoint template filled in.
std::string endpoint_url(std::string_view endpoint_template, std::string_view target, std::string_view arch);

// The entries of this platform, most specific first: "<target>-<arch>-<bundle>", then
// "<target>-<arch>" (only the latter when `bundle` is empty).
std::vector<std::string> feed_entries(std::string_view target, std::string_view arch, std::string_view bundle);

}  // namespace framework::updater
