#pragma once
// Helpers shared by the URL parser's translation units.
#include <string>
#include <string_view>

#include "framework/url.hpp"

namespace framework::url::detail {

inline constexpr char32_t replacement_character = 0xFFFD;

std::u32string decode_utf8(std::string_view input);
void append_utf8(std::string& out, char32_t c);
std::string encode_utf8(std::u32string_view input);
bool in_set(unsigned char byte, EncodeSet set);
void append_encoded(std::string& out, char32_t c, EncodeSet set, bool space_as_plus = false);
int hex_value(char32_t c);

// The host parser; `opaque` for non-special schemes. Empty on failure.
std::optional<std::string> parse_host(std::u32string_view input, bool opaque);

}  // namespace framework::url::detail
