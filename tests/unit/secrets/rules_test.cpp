/*
 * Checks the rules for secret keys and values, and the wording of errors, by calling the functions
 * directly, with no credential store involved. Key and value cases are tables fed to parameterized
 * tests, so each row passes or fails as a test of its own. The store-error table is walked inside
 * a single test, and the last test fixes the JSON text an error turns into.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/invoke.hpp"
#include "secrets/secrets_error.hpp"

namespace s = pellory::secrets;

namespace {

struct KeyCase {
  std::string key;
  bool valid;
};

// GoogleTest prints a failing parameter with this; the quotes make an empty key or a space
// visible.
std::ostream& operator<<(std::ostream& os, const KeyCase& c) { return os << '"' << c.key << '"'; }

class KeyRule : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyRule, AcceptsOnlyTheKeyAlphabet) { EXPECT_EQ(s::is_valid_key(GetParam().key), GetParam().valid); }

// The length limit sits between 64 and 65. A dot, underscore or hyphen is accepted after the first
// character but not as the first. The last row gives its length explicitly, since a plain literal
// would end at the NUL and become the valid key "a".
const KeyCase key_cases[] = {
    {"session", true},
    {"sign-in", true},
    {"a", true},
    {"7", true},
    {"Z.y_x-9.", true},
    {"0-._aZ", true},
    {std::string(64, 'k'), true},
    {std::string(65, 'k'), false},
    {"", false},
    {".hidden", false},
    {"_x", false},
    {"-x", false},
    {"a b", false},
    {"a/b", false},
    {"\xc3\xa9t\xc3\xa9", false},
    {"a\xc3\xa9", false},
    {"a:b", false},
    {std::string("a\0b", 3), false},
};

INSTANTIATE_TEST_SUITE_P(Keys, KeyRule, testing::ValuesIn(key_cases));

std::string repeat(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

struct ValueCase {
  std::string name;
  std::string value;
  std::string refusal;  // empty: accepted
};

std::ostream& operator<<(std::ostream& os, const ValueCase& c) { return os << c.name; }

class ValueRule : public testing::TestWithParam<ValueCase> {};

// The byte limit is checked first: a text over both limits must be refused with the bytes message.
TEST_P(ValueRule, ChecksBytesThenUtf16Units) {
  const auto refusal = s::check_value(GetParam().value);
  if (GetParam().refusal.empty()) {
    // The streamed message is evaluated only when the check fails, which is when `refusal` holds a
    // value.
    EXPECT_FALSE(refusal.has_value()) << refusal->message;
  } else {
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->kind, framework::ErrorKind::invalid_value);
    EXPECT_EQ(refusal->message, GetParam().refusal);
  }
}

// These two must stay above value_cases: objects in one source file are initialized in order, and
// the table copies them.
const std::string units = s::value_units_message;
const std::string bytes = s::value_bytes_message;

// The unit limit is 1280 and a character above U+FFFF takes two units, so 640 of them just fit,
// and 639 plus two ASCII also make 1280. Bytes are a separate limit: 1280 three-byte characters
// are 3840 bytes and pass, 16384 bytes fail only on units, and 4097 x 4 = 16388 bytes fail on
// bytes.
const ValueCase value_cases[] = {
    {"empty", "", ""},
    {"1280 ASCII", std::string(1280, 'v'), ""},
    {"1281 ASCII", std::string(1281, 'v'), units},
    {"1280 BMP characters of three bytes", repeat("\xE2\x82\xAC", 1280), ""},
    {"1281 BMP characters", repeat("\xE2\x82\xAC", 1281), units},
    {"640 characters above U+FFFF", repeat("\xF0\x9F\x98\x80", 640), ""},
    {"641 characters above U+FFFF", repeat("\xF0\x9F\x98\x80", 641), units},
    {"639 above U+FFFF and two ASCII", repeat("\xF0\x9F\x98\x80", 639) + "ab", ""},
    {"639 above U+FFFF and three ASCII", repeat("\xF0\x9F\x98\x80", 639) + "abc", units},
    {"16384 bytes", std::string(16384, 'v'), units},
    {"16385 bytes", std::string(16385, 'v'), bytes},
    {"4097 four-byte characters", repeat("\xF0\x9F\x98\x80", 4097), bytes},
};

// Test names may not contain spaces as the case names do, so the index is used: case0, case1 and
// so on.
INSTANTIATE_TEST_SUITE_P(Values, ValueRule, testing::ValuesIn(value_cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Utf16Units, CountsSurrogatePairsAsTwo) {
  EXPECT_EQ(s::utf16_units(""), 0u);
  EXPECT_EQ(s::utf16_units("abc"), 3u);
  EXPECT_EQ(s::utf16_units("\xC3\xA9"), 1u);
  EXPECT_EQ(s::utf16_units("\xE2\x80\xA6"), 1u);
  EXPECT_EQ(s::utf16_units("\xF0\x9F\x98\x80"), 2u);
  // One unit for "a", two for U+10FFFF, the highest code point, and one for "z" make 4.
  EXPECT_EQ(s::utf16_units("a\xF4\x8F\xBF\xBFz"), 4u);
}

struct MapCase {
  s::StoreError error;
  framework::ErrorKind kind;
  std::string message;
};

TEST(MapStoreError, FollowsTheTable) {
  using K = s::StoreError::Kind;
  using E = framework::ErrorKind;
  // Kinds without wording of their own fall back to the general "failed" text with the detail
  // appended. Where the text is fixed, the detail "x" must not show up. A detail that already ends
  // in a period must not get a second one.
  const MapCase cases[] = {
      {{K::PlatformFailure, "the bus broke"}, E::failed, "the credential store failed: the bus broke"},
      {{K::NoStorageAccess, "the keyring is locked"},
       E::unavailable,
       "The credential store refused access: the keyring is locked."},
      {{K::NoStorageAccess, "Cannot create an item in a locked collection."},
       E::unavailable,
       "The credential store refused access: Cannot create an item in a locked collection."},
      {{K::BadEncoding, "x"}, E::failed, "the stored value is not valid UTF-8"},
      {{K::BadDataFormat, "x"}, E::failed, "the stored value is not in the expected format"},
      {{K::TooLong, "x", "label", 512}, E::invalid_value, "`label` exceeds the credential store's limit of 512"},
      {{K::Ambiguous, "x"}, E::failed, "more than one stored value matches this key"},
      {{K::NoDefaultStore, "x"}, E::unavailable, "No credential store is available on this system."},
      {{K::NoEntry, "no such item"}, E::failed, "the credential store failed: no such item"},
      {{K::Invalid, "bad attribute"}, E::failed, "the credential store failed: bad attribute"},
      {{K::NotSupported, "no such method"}, E::failed, "the credential store failed: no such method"},
  };
  for (const auto& c : cases) {
    const auto mapped = s::map_store_error(c.error);
    // The expected message is printed to tell which row failed.
    EXPECT_EQ(mapped.kind, c.kind) << c.message;
    EXPECT_EQ(mapped.message, c.message);
  }
}

TEST(SecretsError, ReachesThePageAsKindThenMessage) {
  using E = framework::ErrorKind;
  // The dumped text is compared whole, so member names, their order and the spelling of each kind
  // are all fixed here.
  const auto text = [](E kind, std::string message) {
    return framework::error_json({kind, std::move(message)}).dump();
  };
  EXPECT_EQ(
      text(E::invalid_key, s::invalid_key_message),
      R"({"kind":"invalid-key","message":"secret keys are 1-64 characters of A-Z a-z 0-9 . _ - starting with a letter or digit"})");
  EXPECT_EQ(text(E::unavailable, s::no_store_message),
            R"({"kind":"unavailable","message":"No credential store is available on this system."})");
  // Quotes inside a message must come out escaped.
  EXPECT_EQ(text(E::invalid_value, "\"q\""), R"({"kind":"invalid-value","message":"\"q\""})");
  EXPECT_EQ(text(E::failed, "f"), R"({"kind":"failed","message":"f"})");
}

}  // namespace
