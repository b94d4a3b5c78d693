#pragma once
// The capability check that every page call passes before any command runs.
//
// Command keys: application commands by their bare name ("do_thing"); plugin commands as
// "plugin:<plugin>|<command>". A key listed in `known` may be called only from the windows the
// table grants it to. A key that is not known is refused before dispatch ("not found") when
// `refuse_unknown` is set, so code that gained a command its published set lacks cannot be
// reached from any window; without it, unknown keys reach dispatch.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace framework {

struct ScopeEntry {
  std::vector<std::string> allow;  // patterns; '*' matches any run of characters
  std::vector<std::string> deny;
};

struct Acl {
  std::set<std::string, std::less<>> known;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> allowed;  // key -> labels
  std::map<std::string, ScopeEntry, std::less<>> global_scopes;                    // plugin name -> scope
  // Events only the application itself emits: pages may listen to them, never emit them.
  std::set<std::string, std::less<>> reserved_events;
  bool refuse_unknown = false;

  // Allows `key` from each of `labels` (and makes it known).
  void grant(std::string_view key, std::initializer_list<std::string_view> labels);

  enum class Verdict { allowed, denied, unknown };
  Verdict check(std::string_view window_label, std::string_view key) const;
  // Whether the call may go on to dispatch.
  bool permits(std::string_view window_label, std::string_view key) const;
};

// True when `value` matches the global scope of `plugin`: some allow pattern matches and no
// deny pattern does. A plugin without a scope entry matches nothing.
bool scope_allows(const Acl& acl, std::string_view plugin, std::string_view value);

// '*'-glob match of a whole string.
bool glob_match(std::string_view pattern, std::string_view value);

// The framework's refusal texts, exactly as pages receive them.
std::string command_not_found(std::string_view name);
std::string command_not_allowed(std::string_view name);
std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail);
std::string missing_key_detail(std::string_view command, std::string_view key);

}  // namespace framework
