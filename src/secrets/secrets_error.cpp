/*
 * Checks keys and values before they go to the credential store, and turns the store's own errors
 * into the kinds and messages that the pages receive. No function here keeps state or calls the
 * store. A value is measured twice, in bytes and in UTF-16 units, because each limit has its own
 * message.
 */
#include "secrets/secrets_error.hpp"

namespace pellory::secrets {

bool is_valid_key(std::string_view key) {
  // The empty test comes first because front() below needs a character. A key of 64 passes and one
  // of 65 fails.
  if (key.empty() || key.size() > max_key_chars) return false;
  auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (!alnum(key.front())) return false;
  for (char c : key)
    if (!alnum(c) && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// Counts lead bytes without validating the text: "a€😀" is 1 + 3 + 4 bytes and gives 1 + 1 + 2 = 4
// units.
std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char byte : utf8) {
    if ((byte & 0xC0) == 0x80) continue;  // continuation byte
    units += byte >= 0xF0 ? 2 : 1;        // four-byte sequences are outside the BMP
  }
  return units;
}

std::optional<Error> check_value(std::string_view value) {
  if (value.size() > max_value_bytes) return Error{ErrorKind::invalid_value, value_bytes_message};
  // 1281 ASCII letters pass the byte limit but fail here.
  if (utf16_units(value) > max_value_utf16_units) return Error{ErrorKind::invalid_value, value_units_message};
  return std::nullopt;
}

Error map_store_error(const StoreError& error) {
  using Kind = StoreError::Kind;
  switch (error.kind) {
    case Kind::NoStorageAccess: {
      // The message supplies its own full stop.
      std::string description = error.description;
      while (!description.empty() && description.back() == '.') description.pop_back();
      return {ErrorKind::unavailable, "The credential store refused access: " + description + "."};
    }
    case Kind::BadEncoding:
      return {ErrorKind::failed, "the stored value is not valid UTF-8"};
    case Kind::BadDataFormat:
      return {ErrorKind::failed, "the stored value is not in the expected format"};
    case Kind::TooLong:
      return {ErrorKind::invalid_value,
              "`" + error.attribute + "` exceeds the credential store's limit of " + std::to_string(error.limit)};
    case Kind::Ambiguous:
      return {ErrorKind::failed, "more than one stored value matches this key"};
    case Kind::NoDefaultStore:
      return {ErrorKind::unavailable, no_store_message};
    // Listed without a default, so a compiler can warn when a new kind is left unhandled. These
    // four share the general message below.
    case Kind::PlatformFailure:
    case Kind::NoEntry:
    case Kind::Invalid:
    case Kind::NotSupported:
      break;
  }
  return {ErrorKind::failed, "the credential store failed: " + error.description};
}

}  // namespace pellory::secrets
