/*
 * Parses semantic version strings strictly and orders the results by precedence. parse_version
 * peels off the build part, then the pre-release part, and requires exactly three numbers in what
 * remains; one malformed piece rejects the whole text. compare_versions relies on that strictness,
 * since its digit comparison needs identifiers without leading zeros.
 */
#include "framework/updater/version.hpp"

#include <algorithm>
#include <charconv>

namespace framework::updater {
namespace {

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// "0" is accepted but "01" is not, and a value beyond 64 bits, such as 18446744073709551616, gives
// nullopt instead of wrapping.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Returns at least one part, keeping empty ones: "1..2" gives "1", "" and "2". The callers' checks
// then reject the empty part, which is how "1.0.0+" fails.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  Version v;
  // The build part must go first because it may hold a '-': in "1.0.0+a-b" the dash does not start
  // a pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = text.substr(plus + 1);
    for (auto part : split(build, '.'))
      if (!identifier_chars(part)) return std::nullopt;
    v.build = std::string(build);
    text = text.substr(0, plus);
  }
  // The first dash splits, so later ones belong to the identifier: "1.0.0-a-b" has the single
  // identifier "a-b".
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      if (!identifier_chars(part)) return std::nullopt;
      if (all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
      v.pre_release.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

// Build metadata takes no part, so "1.0.0+1" and "1.0.0+2" compare equal. A pre-release sorts
// below its release: "1.0.0-rc" is less than "1.0.0".
std::strong_ordering compare_versions(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; std::is_neq(c)) return c;
  if (auto c = a.minor <=> b.minor; std::is_neq(c)) return c;
  if (auto c = a.patch <=> b.patch; std::is_neq(c)) return c;
  if (a.pre_release.empty() && b.pre_release.empty()) return std::strong_ordering::equal;
  if (a.pre_release.empty()) return std::strong_ordering::greater;
  if (b.pre_release.empty()) return std::strong_ordering::less;
  const std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const auto& x = a.pre_release[i];
    const auto& y = b.pre_release[i];
    // Numeric identifiers stay text, so their length is not bound to 64 bits. "10" beats "9" by
    // size before any characters are compared.
    const bool xn = all_digits(x), yn = all_digits(y);
    if (xn && yn) {
      // Equal-length digit strings without leading zeros order like their numbers.
      if (auto c = x.size() <=> y.size(); std::is_neq(c)) return c;
      if (auto c = x <=> y; std::is_neq(c)) return c;
    } else if (xn != yn) {
      // A numeric identifier ranks below one with letters or dashes, so "1.0.0-1" is less than
      // "1.0.0-a".
      return xn ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = x <=> y; std::is_neq(c)) {
      return c;
    }
  }
  // With the shared identifiers equal, the longer list wins: "alpha" is less than "alpha.1".
  return a.pre_release.size() <=> b.pre_release.size();
}

}  // namespace framework::updater
