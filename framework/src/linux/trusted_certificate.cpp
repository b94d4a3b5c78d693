// Certificates accepted for one host beyond the system's trust (a local server's self-signed one).
#include "framework/trusted_certificate.hpp"

#include <gio/gio.h>

#include <filesystem>
#include <system_error>

#include "framework/glib_ptr.hpp"
#include "framework/log.hpp"
#include "linux/app_impl.hpp"

namespace framework {
namespace {

// A certificate with a long chain of names is a few kilobytes; anything much larger is not one.
constexpr std::uintmax_t max_certificate_file = 64 * 1024;

// Counts matches that do not overlap, since each search resumes after the previous match.
std::size_t count_of(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

Error bad(const std::string& file, const std::string& why) { return make_error(ErrorKind::invalid, file + " " + why); }

}  // namespace

// Type and size are checked before the read, so a directory, a pipe or a huge file is turned down
// without being loaded.
Result<std::string> read_trusted_certificate(const std::string& pem_file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto status = fs::status(pem_file, ec);
  if (!fs::exists(status)) return make_error(ErrorKind::missing, "there is no file " + pem_file);
  if (!fs::is_regular_file(status)) return bad(pem_file, "is not a file");
  const auto size = fs::file_size(pem_file, ec);
  // A failed size query is no reason to refuse here: the read below reports its own error, and the
  // length is checked again after it.
  if (!ec && size > max_certificate_file)
    return bad(pem_file, "is too large for a certificate (" + std::to_string(size) + " bytes)");

  g_free_ptr<gchar> contents;
  gsize length = 0;
  g_error_ptr error;
  if (!g_file_get_contents(pem_file.c_str(), out(contents), &length, out(error)))
    return make_error(ErrorKind::io, "could not read " + pem_file + ": " + message_of(error));
  // Read again after the size check: the file may have grown meanwhile.
  if (length > max_certificate_file)
    return bad(pem_file, "is too large for a certificate (" + std::to_string(length) + " bytes)");
  const std::string_view text(contents.get(), length);
  if (text.find('\0') != std::string_view::npos) return bad(pem_file, "is not a PEM text (it holds NUL bytes)");
  // The match leaves out how the line begins, so "BEGIN RSA PRIVATE KEY-----" is caught as well as
  // "BEGIN PRIVATE KEY-----".
  if (text.find("PRIVATE KEY-----") != std::string_view::npos)
    return bad(pem_file, "holds a private key; give the certificate alone");
  const auto certificates = count_of(text, "-----BEGIN CERTIFICATE-----");
  if (certificates == 0) return bad(pem_file, "holds no PEM certificate");
  if (certificates > 1)
    return bad(pem_file, "holds " + std::to_string(certificates) + " certificates; give exactly one");

  // The marker count above only shows that a header is present; this parse decides whether the
  // block really is a certificate.
  g_object_ptr<GTlsCertificate> certificate(g_tls_certificate_new_from_pem(contents.get(), gssize(length), out(error)));
  if (!certificate) return bad(pem_file, "holds no certificate that parses (" + message_of(error) + ")");
  gchar* text_out = nullptr;  // (a variadic call takes no out() holder)
  g_object_get(certificate.get(), "certificate-pem", &text_out, nullptr);
  g_free_ptr<gchar> pem(text_out);
  if (!pem) return bad(pem_file, "holds no certificate that parses");
  // The text comes from the parsed certificate, not from the file, so notes written around the PEM
  // block are not passed on.
  return std::string(pem.get());
}

namespace detail {

// Each entry stands alone: a bad one is logged and skipped, and the rest still take effect.
// app.web_context must be set before this runs.
void trust_certificates(App::Impl& app) {
  for (const auto& trusted : app.context.trusted_certificates) {
    if (trusted.host.empty()) {
      framework_logger()->error("not trusting the certificate in {}: no host is named for it", trusted.pem_file);
      continue;
    }
    auto pem = read_trusted_certificate(trusted.pem_file);
    g_error_ptr error;
    g_object_ptr<GTlsCertificate> certificate;
    // The length -1 tells GLib that the text ends at its NUL.
    if (pem) certificate.reset(g_tls_certificate_new_from_pem(pem->c_str(), -1, out(error)));
    if (!pem || !certificate) {
      // Two steps can fail, and each keeps its own error: pem when reading failed, the GLib error
      // when only the parse here did.
      framework_logger()->error("not trusting any certificate for {}: {}", trusted.host,
                                pem ? message_of(error) : pem.error().message);
      continue;
    }
    GByteArray* der = nullptr;
    g_object_get(certificate.get(), "certificate", &der, nullptr);
    // The digest covers the DER bytes, so it can be compared with the SHA-256 fingerprint that
    // certificate tools print. Without those bytes the log says "unknown".
    g_free_ptr<gchar> digest(der ? g_compute_checksum_for_data(G_CHECKSUM_SHA256, der->data, der->len) : nullptr);
    // g_object_get handed over a reference of its own, which has to be given back.
    if (der) g_byte_array_unref(der);
    webkit_web_context_allow_tls_certificate_for_host(app.web_context, certificate.get(), trusted.host.c_str());
    framework_logger()->info("trusting the certificate in {} (SHA-256 {}) for {}", trusted.pem_file,
                             digest ? digest.get() : "unknown", trusted.host);
  }
}

}  // namespace detail
}  // namespace framework
