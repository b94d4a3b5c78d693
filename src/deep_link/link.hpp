#pragma once
// What an incoming pellory: link asks for, and the checks that decide whether it is accepted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "framework/result.hpp"
#include "framework/url.hpp"

namespace pellory::deep_link {

inline constexpr std::size_t max_link_bytes = 4096;
inline constexpr std::size_t max_query_value_chars = 512;

struct AuthCallback {
  std::string code;
  bool operator==(const AuthCallback&) const = default;
};
struct OauthDone {
  std::optional<std::string> nonce;
  bool operator==(const OauthDone&) const = default;
};
struct Other {
  bool operator==(const Other&) const = default;
};
using DeepLinkAction = std::variant<AuthCallback, OauthDone, Other>;

struct DeepLinkRecord {
  std::uint64_t id = 0;
  std::string url;    // the link as the parser writes it back, nothing redacted
  std::string route;  // "/" + host and path
  DeepLinkAction action;
};

// The record as one JSON object with its keys in this order: id, url, route, action (whose
// "kind" comes first). This value is what the page receives; dump() gives its compact text.
nlohmann::ordered_json serialize_deep_link(const DeepLinkRecord& record);

// A link is refused with an error of kind unsupported (another scheme; the text names the
// program's), invalid (too long, or a malformed parameter) or missing (a parameter); its message
// is the reason as logged: "not an pellory:// link", "missing `code`", …
using framework::Error;
using framework::Result;

// An accepted link: everything of its record but the id, which the inbox gives.
struct CheckedLink {
  std::string url;
  std::string route;
  DeepLinkAction action;
};

// "/" followed by the host and the path (leading and trailing "/" of the path removed),
// empty parts left out, joined by "/".
std::string route_of(const framework::url::Url& link);

// The single checked value of query parameter `name`, or missing/invalid naming it.
Result<std::string> query_value(const framework::url::Url& link, std::string_view name);

// The checks in order: the scheme (the program's, `scheme`), length, route, then the action's
// parameters.
Result<CheckedLink> check_deep_link(const framework::url::Url& link, std::string_view scheme);

// The text under which a link appears in log lines: no fragment, no credentials, every query
// value written as "***", cut after at most 256 bytes with "…".
std::string redact_deep_link(const framework::url::Url& link);

// Cuts `text` at the last character boundary at or before byte 256 and appends "…" when longer.
std::string shorten_for_log(std::string text);

}  // namespace pellory::deep_link
