// The basic URL parser's state machine and the URL serialiser.
#include <algorithm>
#include <cctype>

#include "url/internal.hpp"

namespace framework::url {
namespace {

using detail::append_encoded;

// decode_utf8 yields nothing above U+10FFFF, so this cannot be mistaken for an input character.
constexpr char32_t eof = 0xFFFFFFFF;

bool is_alpha(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
char32_t to_lower(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 0x20 : c; }

// "file" has no default although it is special; unknown schemes have none either.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

bool is_windows_drive_letter(std::u32string_view s, bool normalized_only = false) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == U':' || (!normalized_only && s[1] == U'|'));
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
}

// "starts with a Windows drive letter": two code points that are one, then the end or / \ ? #.
bool starts_with_windows_drive_letter(std::u32string_view rest) {
  if (rest.size() < 2 || !is_windows_drive_letter(rest.substr(0, 2))) return false;
  if (rest.size() == 2) return true;
  const char32_t c = rest[2];
  return c == U'/' || c == U'\\' || c == U'?' || c == U'#';
}

bool equals_ignore_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Segments arrive already percent-encoded, and the path set leaves '%' alone, so "%2E" in the
// input is still visible here and counts as a dot.
bool is_single_dot(std::string_view s) { return s == "." || equals_ignore_case(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_ignore_case(s, ".%2e") || equals_ignore_case(s, "%2e.") || equals_ignore_case(s, "%2e%2e");
}

void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

// States of the loop in parse. A state that does not consume its character steps p back, so the
// next state reads the same one.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

std::u32string preprocess(std::string_view input) {
  std::u32string text = detail::decode_utf8(input);
  auto is_c0_or_space = [](char32_t c) { return c <= 0x20; };
  const auto first = std::find_if_not(text.begin(), text.end(), is_c0_or_space);
  // The backward search stops at first, so an all-blank input gives last == first and an empty
  // result.
  const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), is_c0_or_space).base();
  std::u32string out;
  out.reserve(static_cast<std::size_t>(last - first));
  for (auto it = first; it != last; ++it)
    if (*it != 0x09 && *it != 0x0A && *it != 0x0D) out.push_back(*it);
  return out;
}

}  // namespace

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" || scheme == "ws" ||
         scheme == "wss";
}

bool Url::is_special() const { return is_special_scheme(scheme); }

// Each segment brings its own leading slash: "a" and "" give "/a/", and an empty list gives an
// empty string.
std::string Url::pathname() const {
  if (has_opaque_path) return opaque_path;
  std::string out;
  for (const auto& segment : path) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::href(bool exclude_fragment) const {
  std::string out = scheme + ":";
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) out += ":" + password;
      out.push_back('@');
    }
    out += *host;
    if (port) out += ":" + std::to_string(*port);
  }
  // Without a host, a path that starts with an empty segment would read back as an authority.
  if (!host && !has_opaque_path && path.size() > 1 && path[0].empty()) out += "/.";
  // For scheme "x" and the segments "" and "a", the whole comes out as "x:/.//a"; the "." segment
  // vanishes again when it is parsed.
  out += pathname();
  if (query) out += "?" + *query;
  if (!exclude_fragment && fragment) out += "#" + *fragment;
  return out;
}

// Walks the cleaned code points once, with a last step at eof where pending buffers are flushed
// into url. base may be null, but then input without a scheme fails. A failure returns nullopt, so
// callers never see a half-filled Url.
std::optional<Url> parse(std::string_view raw_input, const Url* base) {
  const std::u32string input = preprocess(raw_input);
  const std::u32string_view in = input;
  Url url;
  State state = State::scheme_start;
  std::u32string buffer;    // raw code points (scheme, authority, host, port)
  std::string path_buffer;  // a path segment, already percent-encoded
  // These flags outlive a single step: at_sign_seen marks that credentials were read,
  // inside_brackets that a ':' belongs to an IPv6 host, and password_token_seen that the user name
  // has ended.
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;

  // `p` may step to -1 ("start over"); the loop's increment brings it back to 0.
  for (std::ptrdiff_t p = 0;; ++p) {
    const std::size_t up = static_cast<std::size_t>(p);
    const char32_t c = up < in.size() ? in[up] : eof;
    auto remaining_starts_with = [&](char32_t x) { return up + 1 < in.size() && in[up + 1] == x; };
    // Taken before the switch, so a state that has just set url.scheme must ask url.is_special()
    // again instead of using this value.
    const bool special = url.is_special();

    switch (state) {
      case State::scheme_start:
        if (is_alpha(c)) {
          // Lower-casing here lets the later comparisons with scheme names be exact, so "HTTP:"
          // works like "http:".
          buffer.push_back(to_lower(c));
          state = State::scheme;
        } else {
          state = State::no_scheme;
          --p;
        }
        break;

      case State::scheme:
        if (is_alpha(c) || is_digit(c) || c == U'+' || c == U'-' || c == U'.') {
          buffer.push_back(to_lower(c));
        } else if (c == U':') {
          url.scheme = detail::encode_utf8(buffer);
          buffer.clear();
          if (url.scheme == "file") {
            state = State::file;
          } else if (url.is_special() && base && base->scheme == url.scheme) {
            state = State::special_relative_or_authority;
          } else if (url.is_special()) {
            state = State::special_authority_slashes;
          } else if (remaining_starts_with(U'/')) {
            state = State::path_or_authority;
            ++p;
          } else {
            url.has_opaque_path = true;
            state = State::opaque_path;
          }
        } else {
          // The text was no scheme after all, as with "a/b", so everything is read again from the
          // start as a relative reference.
          buffer.clear();
          state = State::no_scheme;
          p = -1;
        }
        break;

      case State::no_scheme:
        // A base with an opaque path has no segments to resolve against, so it accepts nothing but
        // a fragment such as "#x".
        if (!base || (base->has_opaque_path && c != U'#')) return std::nullopt;
        if (base->has_opaque_path && c == U'#') {
          url.scheme = base->scheme;
          url.has_opaque_path = true;
          url.opaque_path = base->opaque_path;
          url.query = base->query;
          url.fragment = "";
          state = State::fragment;
        } else if (base->scheme != "file") {
          state = State::relative;
          --p;
        } else {
          state = State::file;
          --p;
        }
        break;

      case State::special_relative_or_authority:
        if (c == U'/' && remaining_starts_with(U'/')) {
          state = State::special_authority_ignore_slashes;
          ++p;
        } else {
          state = State::relative;
          --p;
        }
        break;

      case State::path_or_authority:
        if (c == U'/') {
          state = State::authority;
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::relative:
        // base cannot be null here: no_scheme fails without one, and the scheme state tests it
        // before taking this route.
        url.scheme = base->scheme;
        if (c == U'/' || (url.is_special() && c == U'\\')) {
          state = State::relative_slash;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == U'?') {
            url.query = "";
            state = State::query;
          } else if (c == U'#') {
            url.fragment = "";
            state = State::fragment;
          } else if (c != eof) {
            url.query.reset();
            shorten_path(url);
            state = State::path;
            --p;
          }
        }
        break;

      case State::relative_slash:
        // Two slashes start a new authority. A single slash keeps the base's credentials, host and
        // port but not its path, so "/x" replaces the whole path.
        if (special && (c == U'/' || c == U'\\')) {
          state = State::special_authority_ignore_slashes;
        } else if (c == U'/') {
          state = State::authority;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host = base->host;
          url.port = base->port;
          state = State::path;
          --p;
        }
        break;

      case State::special_authority_slashes:
        state = State::special_authority_ignore_slashes;
        // Skips the expected "//" if present, and otherwise reads c again in the next state, so
        // "http:a" is accepted as well.
        if (c == U'/' && remaining_starts_with(U'/'))
          ++p;
        else
          --p;
        break;

      case State::special_authority_ignore_slashes:
        if (c != U'/' && c != U'\\') {
          state = State::authority;
          --p;
        }
        break;

      case State::authority:
        if (c == U'@') {
          // The earlier '@' turned out to be part of the credentials, so it is put back encoded:
          // "a@b@h" gives the user name "a%40b". The '%' is not in the userinfo set and is not
          // escaped twice.
          if (at_sign_seen) buffer.insert(0, U"%40");
          at_sign_seen = true;
          for (char32_t b : buffer) {
            // The first ':' separates name and password; later ones are data, so "u:p:q" has the
            // password "p%3Aq".
            if (b == U':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username, b, EncodeSet::userinfo);
          }
          buffer.clear();
        } else if (c == eof || c == U'/' || c == U'?' || c == U'#' || (special && c == U'\\')) {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          // The buffer holds the text after the last '@', which the host state must read again.
          // With three characters buffered and p at 10, p becomes 6 and the loop moves it to 7,
          // the first of them.
          p -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::host;
        } else {
          buffer.push_back(c);
        }
        break;

      case State::host:
        // A colon between brackets is part of an IPv6 address; elsewhere it ends the host, which
        // then must not be empty.
        if (c == U':' && !inside_brackets) {
          if (buffer.empty()) return std::nullopt;
          auto host = detail::parse_host(buffer, !special);
          if (!host) return std::nullopt;
          url.host = std::move(*host);
          buffer.clear();
          state = State::port;
        } else if (c == eof || c == U'/' || c == U'?' || c == U'#' || (special && c == U'\\')) {
          --p;
          if (special && buffer.empty()) return std::nullopt;
          if (buffer.empty()) {
            url.host = "";
          } else {
            auto host = detail::parse_host(buffer, !special);
            if (!host) return std::nullopt;
            url.host = std::move(*host);
          }
          buffer.clear();
          state = State::path_start;
        } else {
          if (c == U'[') inside_brackets = true;
          if (c == U']') inside_brackets = false;
          buffer.push_back(c);
        }
        break;

      case State::port:
        if (is_digit(c)) {
          buffer.push_back(c);
        } else if (c == eof || c == U'/' || c == U'?' || c == U'#' || (special && c == U'\\')) {
          if (!buffer.empty()) {
            std::uint32_t port = 0;
            for (char32_t d : buffer) {
              port = port * 10 + (d - U'0');
              // Checking after each digit keeps the value small enough that the multiplication
              // cannot overflow, however many digits follow.
              if (port > 65535) return std::nullopt;
            }
            if (default_port(url.scheme) == port)
              url.port.reset();
            else
              url.port = static_cast<std::uint16_t>(port);
            buffer.clear();
          }
          state = State::path_start;
          --p;
        } else {
          return std::nullopt;
        }
        break;

      case State::file:
        // The scheme is still empty when the input is relative to a file base, so it is set here
        // for both routes.
        url.scheme = "file";
        url.host = "";
        if (c == U'/' || c == U'\\') {
          state = State::file_slash;
        } else if (base && base->scheme == "file") {
          url.host = base->host;
          url.path = base->path;
          url.query = base->query;
          if (c == U'?') {
            url.query = "";
            state = State::query;
          } else if (c == U'#') {
            url.fragment = "";
            state = State::fragment;
          } else if (c != eof) {
            url.query.reset();
            // Input with its own drive letter, such as "D:/x" after "file:", replaces the whole
            // base path; other input replaces the last segment.
            if (!starts_with_windows_drive_letter(in.substr(up)))
              shorten_path(url);
            else
              url.path.clear();
            state = State::path;
            --p;
          }
        } else {
          state = State::path;
          --p;
        }
        break;

      case State::file_slash:
        if (c == U'/' || c == U'\\') {
          state = State::file_host;
        } else {
          if (base && base->scheme == "file") {
            url.host = base->host;
            if (!starts_with_windows_drive_letter(in.substr(std::min(up, in.size()))) && !base->path.empty() &&
                is_normalized_windows_drive_letter(base->path[0]))
              url.path.push_back(base->path[0]);
          }
          state = State::path;
          --p;
        }
        break;

      case State::file_host:
        if (c == eof || c == U'/' || c == U'\\' || c == U'?' || c == U'#') {
          --p;
          if (is_windows_drive_letter(buffer)) {
            // The buffer is not cleared: it becomes the path's first segment.
            path_buffer = detail::encode_utf8(buffer);
            buffer.clear();
            state = State::path;
          } else if (buffer.empty()) {
            url.host = "";
            state = State::path_start;
          } else {
            auto host = detail::parse_host(buffer, !special);
            if (!host) return std::nullopt;
            // For file URLs "localhost" is stored as the empty host, so both spellings serialise
            // alike.
            if (*host == "localhost") host = "";
            url.host = std::move(*host);
            buffer.clear();
            state = State::path_start;
          }
        } else {
          buffer.push_back(c);
        }
        break;

      case State::path_start:
        if (special) {
          state = State::path;
          if (c != U'/' && c != U'\\') --p;
        } else if (c == U'?') {
          url.query = "";
          state = State::query;
        } else if (c == U'#') {
          url.fragment = "";
          state = State::fragment;
        } else if (c != eof) {
          state = State::path;
          if (c != U'/') --p;
        }
        break;

      case State::path:
        if (c == eof || c == U'/' || (special && c == U'\\') || c == U'?' || c == U'#') {
          const bool slash = c == U'/' || (special && c == U'\\');
          // Dots are resolved as each segment ends. If no slash follows, an empty segment is added
          // to keep the trailing slash: "/a/b/.." gives "/a/", while in "/a/../b" the next segment
          // takes that place.
          if (is_double_dot(path_buffer)) {
            shorten_path(url);
            if (!slash) url.path.emplace_back();
          } else if (is_single_dot(path_buffer) && !slash) {
            url.path.emplace_back();
          } else if (!is_single_dot(path_buffer)) {
            // Applies to the first segment of a file URL alone, so that "C|" is stored as "C:" and
            // shorten_path can recognise it.
            if (url.scheme == "file" && url.path.empty() && path_buffer.size() == 2 &&
                is_alpha(static_cast<unsigned char>(path_buffer[0])) &&
                (path_buffer[1] == ':' || path_buffer[1] == '|'))
              path_buffer[1] = ':';
            url.path.push_back(std::move(path_buffer));
          }
          // Needed after the move above, which leaves the string in an unspecified state, and to
          // discard dot segments that were not stored.
          path_buffer.clear();
          if (c == U'?') {
            url.query = "";
            state = State::query;
          } else if (c == U'#') {
            url.fragment = "";
            state = State::fragment;
          }
        } else {
          append_encoded(path_buffer, c, EncodeSet::path);
        }
        break;

      case State::opaque_path:
        if (c == U'?') {
          url.query = "";
          state = State::query;
        } else if (c == U'#') {
          url.fragment = "";
          state = State::fragment;
        } else if (c != eof) {
          // Spaces and quotes stay as they are, because this set covers just control and non-ASCII
          // characters.
          append_encoded(url.opaque_path, c, EncodeSet::c0_control);
        }
        break;

      case State::query:
        if (c == U'#' || c == eof) {
          // The query is encoded when it ends. "it's" becomes "it%27s" for special schemes and
          // stays unchanged for others.
          const EncodeSet set = special ? EncodeSet::special_query : EncodeSet::query;
          for (char32_t b : buffer) append_encoded(*url.query, b, set);
          buffer.clear();
          if (c == U'#') {
            url.fragment = "";
            state = State::fragment;
          }
        } else {
          buffer.push_back(c);
        }
        break;

      case State::fragment:
        if (c != eof) append_encoded(*url.fragment, c, EncodeSet::fragment);
        break;
    }

    // The step at eof has p equal to the size and ends the loop. A state that stepped back leaves
    // p one lower, so the state it chose still gets to see eof.
    if (p >= static_cast<std::ptrdiff_t>(in.size())) break;
  }
  return url;
}

}  // namespace framework::url
