/*
 * Reads minisign public keys and signature files and checks a package's bytes against them with
 * libsodium. Key text passes through lines and from_base64 into a PublicKey, which
 * verify_signature uses twice: on the data, then on the signature joined to its trusted comment.
 * The comment text it returns can be handed to signed_version, which picks out the version field.
 * Parsing and checking failures come back as signature errors built by bad, while signed_version
 * answers with an empty optional.
 */
#include "framework/updater/signature.hpp"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace framework::updater {
namespace {

Error bad(std::string message) { return make_error(ErrorKind::signature, std::move(message)); }

Result<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Base64 never decodes to more bytes than it has characters, so text.size() is enough room;
  // length receives the real count and the vector is trimmed to it.
  std::vector<std::uint8_t> out(text.size());
  std::size_t length = 0;
  // With a null end pointer libsodium fails when characters are left unparsed, so trailing junk is
  // an error, while the listed whitespace is skipped.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return bad("invalid base64");
  out.resize(length);
  return out;
}

// Returns views into text, so the caller's buffer must outlive them. Blank lines at the end are
// dropped but inner ones count: "a\n\nb\n\n" gives three entries.
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// sodium_init returns 1 when the library is already initialised, so repeated calls succeed too.
bool ensure_sodium() { return sodium_init() >= 0; }

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  auto all = lines(text);
  std::string_view encoded;
  if (all.size() == 1) {
    encoded = all[0];
  } else if (all.size() == 2 && all[0].starts_with("untrusted comment:")) {
    encoded = all[1];
  } else {
    return bad("the public key is not a minisign public key");
  }
  auto raw = from_base64(encoded);
  if (!raw) return bad("the public key is not valid base64");
  // The 42 bytes are a 2-byte algorithm tag, an 8-byte key id and the 32-byte key.
  if (raw->size() != 42 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return bad("the public key is not a minisign Ed25519 key");
  PublicKey key;
  std::memcpy(key.key_id, raw->data() + 2, 8);
  std::memcpy(key.key, raw->data() + 10, 32);
  return key;
}

Result<PublicKey> parse_public_key_base64_file(std::string_view base64_of_file) {
  auto file = from_base64(base64_of_file);
  if (!file) return bad("the public key is not valid base64");
  return parse_public_key(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
}

Result<std::string> verify_signature(const PublicKey& key, std::span<const std::uint8_t> data,
                                     std::string_view signature_file) {
  if (!ensure_sodium()) return bad("the signature library could not start");
  auto all = lines(signature_file);
  if (all.size() != 4 || !all[0].starts_with("untrusted comment:") || !all[2].starts_with("trusted comment: "))
    return bad("the signature is not a minisign signature");
  auto sig = from_base64(all[1]);
  if (!sig || sig->size() != 74) return bad("the signature is not a minisign signature");
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return bad("the signature uses an unknown algorithm");
  // The id merely tells a wrong key from a bad signature in the error text; the proof is the
  // Ed25519 check below.
  if (std::memcmp(sig->data() + 2, key.key_id, 8) != 0) return bad("the signature was made with another key");
  const std::uint8_t* ed_sig = sig->data() + 10;

  int checked;
  // A prehashed signature covers the 64-byte BLAKE2b digest of the data, a legacy one the data
  // itself.
  if (prehashed) {
    std::uint8_t digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, data.data(), data.size(), nullptr, 0);
    checked = crypto_sign_verify_detached(ed_sig, digest, sizeof digest, key.key);
  } else {
    checked = crypto_sign_verify_detached(ed_sig, data.data(), data.size(), key.key);
  }
  if (checked != 0) return bad("the signature does not match the package");

  const std::string_view trusted = all[2].substr(std::strlen("trusted comment: "));
  auto global = from_base64(all[3]);
  if (!global || global->size() != crypto_sign_BYTES) return bad("the signature's trusted comment is not signed");
  // The second signature covers the 64 signature bytes followed by the comment text, so a comment
  // copied from another signature fails here.
  std::vector<std::uint8_t> signed_part(ed_sig, ed_sig + crypto_sign_BYTES);
  signed_part.insert(signed_part.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global->data(), signed_part.data(), signed_part.size(), key.key) != 0)
    return bad("the signature's trusted comment has been changed");
  return std::string(trusted);
}

// Splits on spaces and tabs: "file:a version:1.2.3" gives "1.2.3". A missing, empty or repeated
// version field gives nullopt, so an ambiguous comment yields no version.
std::optional<std::string> signed_version(std::string_view trusted_comment) {
  std::optional<std::string> found;
  std::size_t i = 0;
  while (i < trusted_comment.size()) {
    while (i < trusted_comment.size() && (trusted_comment[i] == ' ' || trusted_comment[i] == '\t')) ++i;
    std::size_t end = i;
    while (end < trusted_comment.size() && trusted_comment[end] != ' ' && trusted_comment[end] != '\t') ++end;
    auto field = trusted_comment.substr(i, end - i);
    if (field.starts_with("version:")) {
      if (found) return std::nullopt;
      found = std::string(field.substr(8));
      if (found->empty()) return std::nullopt;
    }
    i = end;
  }
  return found;
}

}  // namespace framework::updater
