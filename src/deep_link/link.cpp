/*
 * Decides whether an incoming link is accepted and what it asks for, and renders links as JSON for
 * the page and as redacted text for the log. check_deep_link drives the checks: it derives a
 * route, picks the action from that route and reads the parameters through query_value. The error
 * kinds carry meaning between these functions, since a missing parameter can lead to a fallback
 * where a malformed one ends in refusal.
 */
#include "deep_link/link.hpp"

namespace pellory::deep_link {
namespace url = framework::url;

namespace {

constexpr std::size_t max_redacted_bytes = 256;
constexpr std::string_view ellipsis = "\xE2\x80\xA6";

// Explicit ranges keep the test independent of the locale and limited to ASCII. Padded or standard
// base64 fails on '+', '/' and '=', while its unpadded URL form passes.
bool is_value_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

std::string_view trim_slashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return text;
}

}  // namespace

nlohmann::ordered_json serialize_deep_link(const DeepLinkRecord& record) {
  nlohmann::ordered_json action;
  if (const auto* auth = std::get_if<AuthCallback>(&record.action)) {
    action["kind"] = "auth-callback";
    action["code"] = auth->code;
  } else if (const auto* done = std::get_if<OauthDone>(&record.action)) {
    action["kind"] = "oauth-done";
    // The key is written even without a nonce, as null, so the page can tell a failed sign-in from
    // a finished one by the value alone.
    action["nonce"] = done->nonce ? nlohmann::ordered_json(*done->nonce) : nlohmann::ordered_json(nullptr);
  } else {
    action["kind"] = "other";
  }
  nlohmann::ordered_json json;
  json["id"] = record.id;
  json["url"] = record.url;
  json["route"] = record.route;
  json["action"] = std::move(action);
  return json;
}

namespace {

Error not_our_scheme(std::string_view scheme) {
  return {framework::ErrorKind::unsupported, "not an " + std::string(scheme) + ":// link"};
}
Error too_long() { return {framework::ErrorKind::invalid, "longer than " + std::to_string(max_link_bytes) + " bytes"}; }
Error missing(std::string_view name) { return {framework::ErrorKind::missing, "missing `" + std::string(name) + "`"}; }
Error malformed(std::string_view name) {
  return {framework::ErrorKind::invalid, "malformed `" + std::string(name) + "`"};
}

}  // namespace

std::string route_of(const url::Url& link) {
  // Kept in a local because `trimmed` below is a view into it.
  const std::string path = link.pathname();
  std::string route = "/";
  const std::string_view host = link.host ? std::string_view(*link.host) : std::string_view();
  const std::string_view trimmed = trim_slashes(path);
  route += host;
  if (!host.empty() && !trimmed.empty()) route += "/";
  route += trimmed;
  return route;
}

Result<std::string> query_value(const url::Url& link, std::string_view name) {
  // The parser decodes the pairs, so the checks below see decoded text: "a%2Bb" becomes "a+b" and
  // is refused for its '+'.
  const auto pairs = url::parse_form_urlencoded(link.query.value_or(""));
  const std::string* found = nullptr;
  for (const auto& [key, value] : pairs) {
    if (key != name) continue;
    // A second occurrence is refused even when both values are equal, so there is never a choice
    // between two.
    if (found) return malformed(name);  // repeated
    // Points into `pairs`, which lives until the function returns.
    found = &value;
  }
  if (!found) return missing(name);
  // Every allowed character is ASCII, so characters and bytes coincide once all are allowed.
  if (found->empty() || found->size() > max_query_value_chars) return malformed(name);
  for (char c : *found)
    if (!is_value_character(c)) return malformed(name);
  return *found;
}

Result<CheckedLink> check_deep_link(const url::Url& link, std::string_view scheme) {
  // The text names the scheme that is expected, not the one that came.
  if (link.scheme != scheme) return not_our_scheme(scheme);
  std::string text = link.href();
  // Measured on the text as written back by the parser: 4096 bytes pass, 4097 do not.
  if (text.size() > max_link_bytes) return too_long();
  std::string route = route_of(link);

  // A route that matches neither case below stays Other and is accepted without any look at its
  // parameters.
  DeepLinkAction action = Other{};
  if (route == "/auth/callback") {
    auto code = query_value(link, "code");
    if (!code) return std::move(code).error();
    action = AuthCallback{*std::move(code)};
  } else if (route == "/oauth/done") {
    auto nonce = query_value(link, "nonce");
    if (nonce) {
      action = OauthDone{*std::move(nonce)};
    } else if (nonce.error().kind != framework::ErrorKind::missing) {
      // Only an absent nonce may fall back to `error`. A link with "nonce=&error=denied" is
      // refused here, because an empty value is malformed, not missing.
      return std::move(nonce).error();
    } else {
      auto error = query_value(link, "error");
      if (!error) {
        // Without an `error` parameter the nonce is what is missing.
        if (error.error().kind == framework::ErrorKind::missing) return std::move(nonce).error();
        return std::move(error).error();
      }
      // The value of `error` has passed the same checks but is not kept in the action; the page
      // still finds it in the record's url.
      action = OauthDone{std::nullopt};
    }
  }
  return CheckedLink{std::move(text), std::move(route), std::move(action)};
}

std::string redact_deep_link(const url::Url& link) {
  url::Url copy = link;
  copy.fragment.reset();
  copy.username.clear();
  copy.password.clear();
  url::FormPairs names;
  // Only the names are carried over, so no value can reach the text built below.
  for (auto& [name, value] : url::parse_form_urlencoded(copy.query.value_or("")))
    names.emplace_back(std::move(name), "");
  if (names.empty()) {
    copy.query.reset();
  } else {
    std::string query;
    for (const auto& [name, unused] : names) {
      if (!query.empty()) query.push_back('&');
      query += url::percent_encode(name, url::EncodeSet::form_urlencoded, true);
      // "?code=abc&flag" becomes "?code=***&flag=***"; a name that came without a value looks the
      // same as one with a value.
      query += "=***";
    }
    copy.query = std::move(query);
  }
  return shorten_for_log(copy.href());
}

std::string shorten_for_log(std::string text) {
  if (text.size() <= max_redacted_bytes) return text;
  // text[cut] is the first byte to be dropped. If a three-byte character fills bytes 255 to 257,
  // text[256] is a continuation byte, so cut moves to 255 and the whole character goes. The
  // ellipsis comes on top of the limit.
  std::size_t cut = max_redacted_bytes;
  // Step back over UTF-8 continuation bytes so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  text += ellipsis;
  return text;
}

}  // namespace pellory::deep_link
