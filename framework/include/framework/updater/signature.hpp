#pragma once
// Checks a detached minisign signature (Ed25519) against a minisign public key. Both the legacy
// form (the file itself signed) and the prehashed form (its BLAKE2b-512 digest signed) are
// accepted; the key ids must match, and the trusted comment is covered by the global signature.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/result.hpp"

namespace framework::updater {

struct PublicKey {
  std::uint8_t key_id[8];
  std::uint8_t key[32];
};

// `text` is either the two-line public-key file or its one base64 line; `base64_of_file`
// accepts the base64 text of the whole two-line file (the form built-in configurations carry).
Result<PublicKey> parse_public_key(std::string_view text);
Result<PublicKey> parse_public_key_base64_file(std::string_view base64_of_file);

// On success, the signature's trusted comment (the text after "trusted comment: ").
Result<std::string> verify_signature(const PublicKey& key, std::span<const std::uint8_t> data,
                                     std::string_view signature_file);

// The version a trusted comment names: space- or tab-separated "name:value" fields, exactly one
// of them "version:<version>". None when there is no such field or more than one.
std::optional<std::string> signed_version(std::string_view trusted_comment);

}  // namespace framework::updater
