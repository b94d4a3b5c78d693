#pragma once
// What an incoming pellory: link asks for, and the checks that decide whether it is accepted.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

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

struct DeepLinkRejection {
  enum class Kind { NotOurScheme, TooLong, Missing, Malformed };
  Kind kind;
  std::string detail;  // the program's scheme, or the parameter name
  std::string text() const;
  bool operator==(const DeepLinkRejection&) const = default;
};

// An accepted link: everything of its record but the id, which the inbox gives.
struct CheckedLink {
  std::string url;
  std::string route;
  DeepLinkAction action;
};

using QueryValue = std::variant<std::string, DeepLinkRejection>;
using CheckResult = std::variant<CheckedLink, DeepLinkRejection>;

// "/" followed by the host and the path (leading and trailing "/" of the path removed),
// empty parts left out, joined by "/".
std::string route_of(const framework::url::Url& link);

// The single checked value of query parameter `name`, or Missing/Malformed with that name.
QueryValue query_value(const framework::url::Url& link, std::string_view name);

// The checks in order: the scheme (the program's, `scheme`), length, route, then the action's
// parameters.
CheckResult check_deep_link(const framework::url::Url& link, std::string_view scheme);

// The text under which a link appears in log lines: no fragment, no credentials, every query
// value written as "***", cut after at most 256 bytes with "…".
std::string redact_deep_link(const framework::url::Url& link);

// Cuts `text` at the last character boundary at or before byte 256 and appends "…" when longer.
std::string shorten_for_log(std::string text);

}  // namespace pellory::deep_link
