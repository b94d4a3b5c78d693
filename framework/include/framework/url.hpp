#pragma once
// URL parsing and serialisation by the WHATWG URL Standard's basic URL parser.
//
// Input is taken as UTF-8; bytes that are not valid UTF-8 are read as U+FFFD, like a browser
// decoding the same bytes. Every component is kept in its serialised (percent-encoded) form, so
// href() of a parsed URL is ASCII-only.
//
// Not covered: IDNA. A special-scheme URL (http, https, ws, wss, ftp, file) whose host is a domain
// with non-ASCII characters (after percent-decoding) does not parse. Non-special schemes keep
// their host opaque, as the standard says, so they are unaffected.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace framework::url {

struct Url {
  std::string scheme;    // lower case, without ':'
  std::string username;  // percent-encoded
  std::string password;  // percent-encoded
  // Serialised host: a domain, an opaque host, "[…]" for IPv6, dotted IPv4, or "" (empty host).
  // Absent when the URL has no authority at all ("mailto:x", "pellory:a/b").
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // absent when none is given or it is the scheme's default
  bool has_opaque_path = false;
  std::string opaque_path;              // used when has_opaque_path
  std::vector<std::string> path;        // segments, used otherwise
  std::optional<std::string> query;     // without '?', percent-encoded
  std::optional<std::string> fragment;  // without '#', percent-encoded

  bool is_special() const;
  // The path as written back: the opaque path, or "/" + segments joined by "/".
  std::string pathname() const;
  // The URL serialiser.
  std::string href(bool exclude_fragment = false) const;
};

// The scheme is one of ftp, file, http, https, ws, wss.
bool is_special_scheme(std::string_view scheme);

// The basic URL parser, without state override. Empty on failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

// The percent-encode sets of the standard.
enum class EncodeSet {
  c0_control,
  fragment,
  query,
  special_query,
  path,
  userinfo,
  component,
  form_urlencoded,
};

// UTF-8 percent-encodes `input` (invalid UTF-8 read as U+FFFD) with `set`.
// With space_as_plus, U+0020 becomes "+" (form encoding).
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus = false);

// Percent-decodes to bytes: "%XY" with two hex digits becomes that byte; anything else stays.
std::string percent_decode(std::string_view input);

// Replaces invalid UTF-8 with U+FFFD (the WHATWG decoder's error handling).
std::string utf8_repair(std::string_view input);

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded parser: names and values decoded ("+" as space), UTF-8
// repaired, empty sequences skipped, a sequence without "=" gives an empty value.
FormPairs parse_form_urlencoded(std::string_view input);

// application/x-www-form-urlencoded serialiser.
std::string serialize_form_urlencoded(const FormPairs& pairs);

// IPv6 address parsing and the standard's compressed serialisation (with brackets).
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);

}  // namespace framework::url
