// UTF-8 decoding, percent-encoding and the form-urlencoded format.
#include "url/internal.hpp"

namespace framework::url {
namespace detail {

std::u32string decode_utf8(std::string_view input) {
  // The WHATWG decoder: each maximal invalid subpart becomes one U+FFFD.
  std::u32string out;
  out.reserve(input.size());
  // State of an unfinished sequence: needed continuation bytes, how many were seen, and the range
  // allowed for the next byte. E2 82 AC goes 0x02, 0x82, 0x20AC.
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  unsigned lower = 0x80;
  unsigned upper = 0xBF;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const unsigned byte = static_cast<unsigned char>(input[i]);
    if (needed == 0) {
      if (byte <= 0x7F) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // The first continuation byte has a tighter range after some leads: E0 and F0 would
        // otherwise allow overlong forms, ED surrogates, and F4 values above U+10FFFF.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0x0F;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x07;
      } else {
        out.push_back(replacement_character);
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out.push_back(replacement_character);
      // In E2 82 41 the 41 breaks the sequence, giving one U+FFFD, and is then read again as "A".
      // Stepping back cannot underflow, since a lead byte came before.
      --i;  // the byte starts something new
      continue;
    }
    // The tighter range applies to the first continuation byte alone, so it is widened again here.
    lower = 0x80;
    upper = 0xBF;
    code_point = (code_point << 6) | (byte & 0x3F);
    if (++seen == needed) {
      out.push_back(code_point);
      code_point = 0;
      needed = seen = 0;
    }
  }
  // Input that ends in the middle of a sequence adds one U+FFFD for the whole unfinished part.
  if (needed != 0) out.push_back(replacement_character);
  return out;
}

// Does not check c: surrogates and values above U+10FFFF must not be passed in. decode_utf8
// produces neither.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string encode_utf8(std::u32string_view input) {
  std::string out;
  out.reserve(input.size());
  for (char32_t c : input) append_utf8(out, c);
  return out;
}

// Tells whether byte b must be written as %XX in the given set. The sets up to userinfo leave '%'
// alone, so escapes already in the input survive; component and form_urlencoded escape it, turning
// "%20" into "%2520".
bool in_set(unsigned char b, EncodeSet set) {
  // Non-ASCII bytes belong to every set; the sets grow by inclusion in this order.
  if (b < 0x20 || b > 0x7E) return true;
  auto any_of = [b](std::string_view chars) { return chars.find(static_cast<char>(b)) != std::string_view::npos; };
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return any_of(" \"<>`");
    case EncodeSet::query:
      return any_of(" \"#<>");
    // Differs from query by the apostrophe alone.
    case EncodeSet::special_query:
      return any_of(" \"#<>'");
    case EncodeSet::path:
      return any_of(" \"#<>?^`{}");
    case EncodeSet::userinfo:
      return any_of(" \"#<>?^`{}/:;=@[\\]|");
    case EncodeSet::component:
      return any_of(" \"#<>?^`{}/:;=@[\\]|$%&+,");
    case EncodeSet::form_urlencoded:
      return any_of(" \"#<>?^`{}/:;=@[\\]|$%&+,!'()~");
  }
  return true;
}

void append_encoded(std::string& out, char32_t c, EncodeSet set, bool space_as_plus) {
  // This must come before the set test, which would write the space as "%20". A real '+' is in the
  // form set and becomes "%2B", so the two stay distinct.
  if (space_as_plus && c == U' ') {
    out.push_back('+');
    return;
  }
  std::string bytes;
  append_utf8(bytes, c);
  static constexpr char hex[] = "0123456789ABCDEF";
  // Encoding works per UTF-8 byte, so U+00E9 becomes "%C3%A9".
  for (unsigned char b : bytes) {
    if (in_set(b, set)) {
      out.push_back('%');
      out.push_back(hex[b >> 4]);
      out.push_back(hex[b & 0xF]);
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
}

int hex_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

}  // namespace detail

// Invalid UTF-8 in the input is replaced by U+FFFD first, so it comes out as "%EF%BF%BD".
std::string percent_encode(std::string_view input, EncodeSet set, bool space_as_plus) {
  std::string out;
  for (char32_t c : detail::decode_utf8(input)) detail::append_encoded(out, c, set, space_as_plus);
  return out;
}

// Decodes once and returns raw bytes that may not be valid UTF-8. "%2541" becomes "%41", and a '%'
// without two hex digits after it is copied as it stands.
std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size()) {
      const int high = detail::hex_value(static_cast<unsigned char>(input[i + 1]));
      const int low = detail::hex_value(static_cast<unsigned char>(input[i + 2]));
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    out.push_back(input[i]);
  }
  return out;
}

std::string utf8_repair(std::string_view input) { return detail::encode_utf8(detail::decode_utf8(input)); }

FormPairs parse_form_urlencoded(std::string_view input) {
  FormPairs pairs;
  std::size_t start = 0;
  // Using <= lets empty input take one harmless pass; after the last sequence start becomes size +
  // 1 and ends the loop.
  while (start <= input.size()) {
    std::size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view sequence = input.substr(start, end - start);
    start = end + 1;
    if (sequence.empty()) continue;
    std::string_view name = sequence;
    std::string_view value;
    // The first '=' splits, so "a=b=c" has the value "b=c", and a sequence without one gets an
    // empty value.
    if (const auto eq = sequence.find('='); eq != std::string_view::npos) {
      name = sequence.substr(0, eq);
      value = sequence.substr(eq + 1);
    }
    auto decode = [](std::string_view part) {
      std::string plus_as_space(part);
      // Pluses are replaced before percent-decoding so that "%2B" still yields a real '+'. The
      // repair comes last because decoded bytes can be invalid UTF-8.
      for (char& c : plus_as_space)
        if (c == '+') c = ' ';
      return utf8_repair(percent_decode(plus_as_space));
    };
    pairs.emplace_back(decode(name), decode(value));
  }
  return pairs;
}

std::string serialize_form_urlencoded(const FormPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // Each pair writes at least its '=', so a non-empty out means that an earlier pair exists.
    if (!out.empty()) out.push_back('&');
    out += percent_encode(name, EncodeSet::form_urlencoded, true);
    out.push_back('=');
    out += percent_encode(value, EncodeSet::form_urlencoded, true);
  }
  return out;
}

}  // namespace framework::url
