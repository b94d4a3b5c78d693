/*
 * Decides which window may use which key, and which values a plugin may touch. Grants fill two
 * tables, the known keys and the labels allowed for each, so a check can tell a key that was not
 * registered from one refused to this window. Value scopes are separate and match glob patterns.
 * The remaining functions build the error texts for refused or malformed calls.
 */
#include "framework/acl.hpp"

namespace framework {

// An empty label list still makes the key known, so checks answer denied rather than unknown.
// Repeated grants add labels.
void Acl::grant(std::string_view key, std::initializer_list<std::string_view> labels) {
  known.emplace(key);
  auto& windows = allowed[std::string(key)];
  for (auto label : labels) windows.emplace(label);
}

Acl::Verdict Acl::check(std::string_view window_label, std::string_view key) const {
  if (!known.contains(key)) return Verdict::unknown;
  auto it = allowed.find(key);
  return it != allowed.end() && it->second.contains(window_label) ? Verdict::allowed : Verdict::denied;
}

bool Acl::permits(std::string_view window_label, std::string_view key) const {
  switch (check(window_label, key)) {
    case Verdict::allowed:
      return true;
    case Verdict::denied:
      return false;
    case Verdict::unknown:
      return !refuse_unknown;
  }
  return false;
}

// Only '*' is special, and it also matches '/' and the empty string. For "a*c" against "abcc" the
// star first takes nothing, then "b"; the first 'c' matches but leaves one over, so the star grows
// to "bc" and the last 'c' ends the match.
bool glob_match(std::string_view pattern, std::string_view value) {
  // Iterative match with backtracking to the last '*'.
  std::size_t p = 0, v = 0, star = std::string_view::npos, mark = 0;
  while (v < value.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = v;
    } else if (p < pattern.size() && pattern[p] == value[v]) {
      ++p;
      ++v;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      v = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool scope_allows(const Acl& acl, std::string_view plugin, std::string_view value) {
  auto it = acl.global_scopes.find(plugin);
  if (it == acl.global_scopes.end()) return false;
  // Deny is tested first so that a value matched by both lists is refused. A value that no pattern
  // matches is refused too.
  for (const auto& pattern : it->second.deny)
    if (glob_match(pattern, value)) return false;
  for (const auto& pattern : it->second.allow)
    if (glob_match(pattern, value)) return true;
  return false;
}

std::string command_not_found(std::string_view name) { return "Command " + std::string(name) + " not found"; }

std::string command_not_allowed(std::string_view name) {
  return "Command " + std::string(name) + " not allowed by ACL";
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

std::string missing_key_detail(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

}  // namespace framework
