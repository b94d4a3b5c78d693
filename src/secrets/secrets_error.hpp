#pragma once
// The error value of the credential-store commands, and the rules checked before the store is used.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "framework/result.hpp"

namespace pellory::secrets {

// The credential-store commands fail with one of the kinds invalid_key, invalid_value,
// unavailable and failed; the page receives {"kind", "message"} (framework::error_json).
using framework::Error;
using framework::ErrorKind;
using framework::Result;

inline constexpr std::size_t max_key_chars = 64;
inline constexpr std::size_t max_value_bytes = 16384;
inline constexpr std::size_t max_value_utf16_units = 1280;

inline constexpr char invalid_key_message[] =
    "secret keys are 1-64 characters of A-Z a-z 0-9 . _ - starting with a letter or digit";
inline constexpr char value_bytes_message[] = "secret values are limited to 16384 bytes";
inline constexpr char value_units_message[] =
    "Windows Credential Manager holds secret values of at most 1280 UTF-16 code units";
inline constexpr char no_store_message[] = "No credential store is available on this system.";

// 1 to 64 characters of A-Z a-z 0-9 . _ -, the first a letter or digit.
bool is_valid_key(std::string_view key);

// UTF-16 code units of UTF-8 text (a character above U+FFFF counts two).
std::size_t utf16_units(std::string_view utf8);

// The value checks of secrets_set, bytes first. Empty when the value may be stored.
std::optional<Error> check_value(std::string_view value);

// Errors of the credential-store client, as it reports them.
struct StoreError {
  enum class Kind {
    PlatformFailure,  // the underlying store failed
    NoStorageAccess,  // the store refused access (locked, denied)
    BadEncoding,      // the stored bytes are not text
    BadDataFormat,    // the stored data is not in the expected form
    TooLong,          // an attribute is over a limit of the store
    Ambiguous,        // more than one stored item matches
    NoDefaultStore,   // there is no store at all
    NoEntry,          // nothing stored where something was required
    Invalid,          // an attribute the store refuses
    NotSupported,     // an operation the store cannot do
  };
  StoreError(Kind kind, std::string description = {}, std::string attribute = {}, std::size_t limit = 0)
      : kind(kind), description(std::move(description)), attribute(std::move(attribute)), limit(limit) {}
  Kind kind;
  std::string description;  // the client's own text
  std::string attribute;    // TooLong
  std::size_t limit;        // TooLong
};

Error map_store_error(const StoreError& error);

}  // namespace pellory::secrets
