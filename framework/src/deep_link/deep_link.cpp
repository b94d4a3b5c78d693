/*
 * Reads the URL schemes listed in the configuration and picks links of a given scheme out of
 * program arguments. configured_schemes yields checked, lower-case names; link_of_scheme parses
 * one argument and compares its scheme, and links_of_scheme applies that to a whole list, keeping
 * its order.
 */
#include "framework/deep_link.hpp"

#include <algorithm>

namespace framework::deep_link {
namespace {

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ), as the URL parser reads one.
bool is_scheme_name(std::string_view name) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (name.empty() || !alpha(name.front())) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

std::vector<std::string> configured_schemes(const Context& context) {
  std::vector<std::string> schemes;
  const auto component = context.components.find("deep-link");
  // A missing or mistyped level on the way down to the list means no schemes, not an error.
  if (component == context.components.end() || !component->is_object()) return schemes;
  const auto desktop = component->find("desktop");
  if (desktop == component->end() || !desktop->is_object()) return schemes;
  const auto listed = desktop->find("schemes");
  if (listed == desktop->end() || !listed->is_array()) return schemes;
  for (const auto& entry : *listed) {
    if (!entry.is_string()) continue;
    std::string name = entry.get<std::string>();
    // A bad entry is skipped alone and the rest are kept: ["MyApp", "1x", 5] yields only "myapp",
    // since a scheme must start with a letter.
    if (!is_scheme_name(name)) continue;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; });
    schemes.push_back(std::move(name));
  }
  return schemes;
}

std::optional<url::Url> link_of_scheme(std::string_view argument, std::string_view scheme) {
  auto parsed = url::parse(argument);
  // The comparison is exact, so the scheme has to be given in the same letter case as the parser
  // returns it.
  if (!parsed || parsed->scheme != scheme) return std::nullopt;
  return parsed;
}

std::vector<url::Url> links_of_scheme(std::span<const std::string> arguments, std::string_view scheme) {
  std::vector<url::Url> links;
  for (const auto& argument : arguments)
    if (auto link = link_of_scheme(argument, scheme)) links.push_back(std::move(*link));
  return links;
}

}  // namespace framework::deep_link
