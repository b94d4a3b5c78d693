// Host parsing: opaque hosts, domains (ASCII only), IPv4 and IPv6.
#include <cstdint>
#include <vector>

#include "url/internal.hpp"

namespace framework::url {
namespace detail {
namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Tab and newline matter here even though URL preprocessing strips them, because percent-decoding
// a domain such as "a%0Ab" brings them back.
bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x00:
    case 0x09:
    case 0x0A:
    case 0x0D:
    case U' ':
    case U'#':
    case U'/':
    case U':':
    case U'<':
    case U'>':
    case U'?':
    case U'@':
    case U'[':
    case U'\\':
    case U']':
    case U'^':
    case U'|':
      return true;
    default:
      return false;
  }
}

// Runs after percent-decoding, so a '%' still present was not a valid escape or was itself
// encoded, and the domain is rejected. Opaque hosts may keep '%'.
bool is_forbidden_domain_code_point(char32_t c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == U'%' || c == 0x7F;
}

// Returns at least one part, even for empty input, which lets callers use back() without a check.
std::vector<std::u32string_view> split_dots(std::u32string_view input) {
  std::vector<std::u32string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto dot = input.find(U'.', start);
    if (dot == std::u32string_view::npos) {
      parts.push_back(input.substr(start));
      return parts;
    }
    parts.push_back(input.substr(start, dot - start));
    start = dot + 1;
  }
}

// The IPv4 number parser; values are capped so that huge inputs cannot overflow.
std::optional<std::uint64_t> parse_ipv4_number(std::u32string_view input) {
  // An empty part is an error, whereas a bare "0x" reaches the later empty test and counts as 0.
  // The prefix picks the radix: "0x1F" is 31, "010" is 8, and "08" fails because 8 is no octal
  // digit.
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == U'0' && (input[1] == U'x' || input[1] == U'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == U'0') {
    input.remove_prefix(1);
    radix = 8;
  }
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  // The cap lies above the 2^32 limit of an address, so a capped value still fails the range
  // checks in parse_ipv4. Multiplying it by 16 stays far below 64 bits.
  constexpr std::uint64_t cap = std::uint64_t{1} << 40;
  for (char32_t c : input) {
    const int digit = hex_value(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
    value = value * radix + static_cast<unsigned>(digit);
    if (value > cap) value = cap;
  }
  return value;
}

// Decides whether a domain must be an IPv4 address. One trailing dot is ignored, and "a.1" answers
// true, so parse_host then rejects it in parse_ipv4 instead of keeping it as a name.
bool ends_in_a_number(std::u32string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const auto last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    // A last part of digits counts even when it is no valid number: "a.09" is true here though 09
    // fails as octal.
    for (char32_t c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::u32string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  // The last number's limit depends on how many came before it: with two parts it has three bytes
  // and must stay below 2^24. parts is never empty, so back() is valid and the shift is at most
  // 32.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

// Keeps letter case and existing escapes, encoding just control and non-ASCII characters. Empty
// input gives an empty host, unlike the domain branch of parse_host.
std::optional<std::string> parse_opaque_host(std::u32string_view input) {
  std::string out;
  for (char32_t c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
    append_encoded(out, c, EncodeSet::c0_control);
  }
  return out;
}

}  // namespace

std::optional<std::string> parse_host(std::u32string_view input, bool opaque) {
  // Brackets are handled before the opaque test, so IPv6 addresses work for both kinds of scheme.
  if (!input.empty() && input.front() == U'[') {
    if (input.back() != U']' || input.size() < 2) return std::nullopt;
    auto address = parse_ipv6(encode_utf8(input.substr(1, input.size() - 2)));
    if (!address) return std::nullopt;
    return serialize_ipv6(*address);
  }
  if (opaque) return parse_opaque_host(input);
  // Decoding comes before the character checks, so an encoded delimiter such as "%2F" is caught,
  // and "EXAMPLE%2Ecom" becomes "example.com".
  const std::u32string domain = decode_utf8(percent_decode(encode_utf8(input)));
  std::u32string ascii;
  for (char32_t c : domain) {
    if (c > 0x7F) return std::nullopt;  // would need IDNA
    ascii.push_back((c >= U'A' && c <= U'Z') ? c + 0x20 : c);
  }
  if (ascii.empty()) return std::nullopt;
  for (char32_t c : ascii)
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  // This runs on the decoded, lower-cased text, so escaped digits cannot slip past as a name.
  if (ends_in_a_number(ascii)) return parse_ipv4(ascii);
  return encode_utf8(ascii);
}

}  // namespace detail

// Expects the address without brackets. Pieces are stored from the left, and if "::" was seen,
// those after it are moved to the right end once the text is finished.
std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view text) {
  const std::u32string input = detail::decode_utf8(text);
  std::array<std::uint32_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t p = 0;
  // Reading past the end yields eof, which is neither hex digit, colon nor dot, so the lookaheads
  // below need no bounds checks.
  auto at = [&](std::size_t i) -> char32_t { return i < input.size() ? input[i] : 0xFFFFFFFF; };
  constexpr char32_t eof = 0xFFFFFFFF;
  auto is_digit = [](char32_t c) { return c >= U'0' && c <= U'9'; };
  if (at(p) == U':') {
    if (at(p + 1) != U':') return std::nullopt;
    p += 2;
    // The "::" itself uses up one piece, and compress holds the index just after it.
    compress = ++piece;
  }
  while (at(p) != eof) {
    // Text is left although eight pieces are filled, which also keeps address[piece] in bounds
    // below.
    if (piece == 8) return std::nullopt;
    if (at(p) == U':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    std::uint32_t value = 0;
    std::size_t length = 0;
    while (length < 4 && detail::hex_value(at(p)) >= 0) {
      value = value * 16 + static_cast<std::uint32_t>(detail::hex_value(at(p)));
      ++p;
      ++length;
    }
    if (at(p) == U'.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex belong to an embedded IPv4 address, so p goes back to read
      // them as decimal. The address needs two pieces, hence piece may be 6 at most.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != eof) {
        std::optional<std::uint32_t> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(p) == U'.' && numbers_seen < 4)
            ++p;
          else
            return std::nullopt;
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          const std::uint32_t number = at(p) - U'0';
          if (!ipv4_piece)
            ipv4_piece = number;
          else if (*ipv4_piece == 0)
            return std::nullopt;
          else
            ipv4_piece = *ipv4_piece * 10 + number;
          if (*ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two IPv4 numbers share one piece: 192 and 168 give 192 * 256 + 168 = 0xC0A8. The piece
        // index advances after the second and fourth.
        address[piece] = address[piece] * 0x100 + *ipv4_piece;
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == U':') {
      ++p;
      // A single colon must be followed by something, so "1:" fails.
      if (at(p) == eof) return std::nullopt;
    } else if (at(p) != eof) {
      return std::nullopt;
    }
    address[piece] = value;
    ++piece;
  }
  if (compress) {
    // For "1::2" the pieces are 1, 0, 2 with compress 2 and piece 3, so one swap moves the 2 from
    // index 2 to index 7 and leaves zeros between. Without "::" exactly eight pieces are required.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  std::array<std::uint16_t, 8> out{};
  for (std::size_t i = 0; i < 8; ++i) out[i] = static_cast<std::uint16_t>(address[i]);
  return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 leaves a lone zero piece uncompressed, and the strict comparison below keeps the
  // first of equally long runs.
  std::size_t best = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "[";
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // After an earlier piece its ':' is already written, so one more completes the "::"; at
      // index 0 both are needed. All zeros give "[::]".
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    std::string piece;
    std::uint16_t v = address[i];
    // Runs at least once so that an uncompressed zero piece is written as "0".
    do {
      piece.insert(piece.begin(), hex[v & 0xF]);
      v >>= 4;
    } while (v != 0);
    out += piece;
    if (i != 7) out.push_back(':');
  }
  out.push_back(']');
  return out;
}

}  // namespace framework::url
