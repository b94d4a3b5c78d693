#pragma once
// A certificate the web views accept for one host although no authority vouches for it (a local
// server's self-signed one). The host's connections accept that certificate and no other; every
// other host keeps the system's trust.
#include <string>

#include "framework/result.hpp"

namespace framework {

struct TrustedCertificate {
  std::string pem_file;  // exactly one certificate, PEM, without its key
  std::string host;      // the host name or address as the page's addresses write it, no port
};

// The one certificate `pem_file` holds, as PEM. An error names the file and what is wrong with it:
// missing, not a file, unreadable, larger than a certificate can be, no certificate, more than
// one, a private key in it, or bytes that do not parse.
Result<std::string> read_trusted_certificate(const std::string& pem_file);

}  // namespace framework
