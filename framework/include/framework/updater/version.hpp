#pragma once
// Semantic versions (MAJOR.MINOR.PATCH, optional pre-release, optional build metadata) and
// their precedence. Build metadata is kept for display but never changes the order.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework::updater {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers, empty for a release
  std::string build;                     // after '+', not part of the precedence
};

// None when `text` is not a semantic version (leading zeros, empty identifiers, stray text).
std::optional<Version> parse_version(std::string_view text);

// Precedence: major, minor, patch, then pre-release (a release ranks above its pre-releases;
// numeric identifiers compare as numbers and rank below alphanumeric ones; a longer list wins
// when all shared identifiers are equal).
std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace framework::updater
