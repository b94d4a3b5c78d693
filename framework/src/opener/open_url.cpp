#include <algorithm>

#include "framework/core_commands.hpp"
#include "framework/url.hpp"

namespace framework {

Result<std::string> url_to_open(const Acl& acl, std::string_view plugin, std::string_view url) {
  const std::string refusal = "Not allowed to open url " + std::string(url);
  // The URL parser would quietly drop tabs and line breaks; an address that holds any is refused.
  if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    return make_error(ErrorKind::not_allowed, refusal);
  auto parsed = url::parse(url);
  if (!parsed) return make_error(ErrorKind::not_allowed, refusal);
  std::string href = parsed->href();
  if (!scope_allows(acl, plugin, href)) return make_error(ErrorKind::not_allowed, refusal);
  return href;
}

}  // namespace framework
