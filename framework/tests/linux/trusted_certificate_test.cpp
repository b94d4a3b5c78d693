/*
 * Runs the trusted-certificate reader against real files in a folder made for each test. The
 * fixture has the openssl program create two self-signed certificates with their keys, and the
 * tests read one back or derive damaged files from them. A good file must give the same PEM text
 * apart from white space; a bad one must give an error that names both the path and the fault. The
 * folder is removed after each test, so no file passes from one test to the next.
 */
#include "framework/trusted_certificate.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& file, const std::string& bytes) {
  // The stream is a temporary that closes at the end of this statement, so the bytes can be read
  // back as soon as write() returns.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string without_space(std::string text) {
  // The parameter is unsigned char because std::isspace is undefined for negative values, which a
  // plain char above 127 can be.
  std::erase_if(text, [](unsigned char c) { return std::isspace(c); });
  return text;
}

// Certificates made at test time (with their keys), as a local server makes its own.
struct Certificates : ::testing::Test {
  fs::path dir;
  std::string cert, key, other;

  static std::string make(const fs::path& dir, const std::string& name) {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -keyout '" +
        (dir / (name + ".key")).string() + "' -out '" + (dir / (name + ".pem")).string() + "' >/dev/null 2>&1";
    // The command's output is discarded, so a failure shows just as an empty string, which the
    // assertions in SetUp turn into a failed test.
    if (std::system(command.c_str()) != 0) return {};
    return read(dir / (name + ".pem"));
  }

  void SetUp() override {
    // The process id and the test name keep the folders apart when tests run in parallel
    // processes.
    dir = fs::temp_directory_path() / ("trusted-certificate-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    cert = make(dir, "server");
    key = read(dir / "server.key");
    other = make(dir, "other");
    ASSERT_FALSE(cert.empty()) << "openssl could not make a certificate";
    ASSERT_FALSE(other.empty());
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path file(const std::string& name, const std::string& bytes) {
    write(dir / name, bytes);
    return dir / name;
  }
};

TEST_F(Certificates, OneCertificateIsReadBack) {
  auto read_back = framework::read_trusted_certificate((dir / "server.pem").string());
  ASSERT_TRUE(read_back) << read_back.error().message;
  EXPECT_EQ(without_space(*read_back), without_space(cert));
  EXPECT_NE(without_space(*read_back), without_space(other));
}

TEST_F(Certificates, AnythingButExactlyOneCertificateIsRefusedNamingTheFileAndTheFault) {
  // The fixed seed gives the same noise on each run, so the NUL bytes that the random-bytes case
  // relies on do not come and go.
  std::mt19937 random(24);
  std::string noise(4096, '\0');
  for (auto& c : noise) c = char(random());
  std::string text_noise(4096, ' ');
  // The remainder is 0 to 94, which gives characters 32 to 126: printable ASCII without NUL, so
  // this text gets past the NUL check and fails for want of a PEM block.
  for (auto& c : text_noise) c = char(' ' + random() % 95);
  const std::string cut = cert.substr(0, cert.size() / 2);
  const std::string broken_body =
      "-----BEGIN CERTIFICATE-----\nthis is not base64 at all!\n-----END CERTIFICATE-----\n";
  // A certificate whose body bytes were changed (still base64, no longer DER).
  std::string flipped = cert;
  // The text after the first newline is the start of the body. Twenty slashes decode to 15 bytes
  // of 0xFF, where DER would begin with the SEQUENCE tag 0x30.
  flipped.replace(flipped.find('\n') + 1, 20, std::string(20, '/'));

  struct Case {
    const char* what;
    fs::path path;
    const char* message;
  };
  // The large file is a good certificate followed by 71680 newlines, so its size is the one reason
  // to refuse it.
  const std::vector<Case> cases = {
      {"a missing file", dir / "nothing-here.pem", "there is no file "},
      {"a folder", dir, " is not a file"},
      {"an empty file", file("empty.pem", ""), " holds no PEM certificate"},
      {"random bytes", file("noise.pem", noise), " is not a PEM text (it holds NUL bytes)"},
      {"random text", file("text.pem", text_noise), " holds no PEM certificate"},
      {"bytes that are not UTF-8", file("latin.pem", "\xff\xfe\xc3\x28 caf\xe9\n"), " holds no PEM certificate"},
      {"half a certificate", file("cut.pem", cut), " holds no certificate that parses"},
      {"a body that is not base64", file("body.pem", broken_body), " holds no certificate that parses"},
      {"a body that is not a certificate", file("flipped.pem", flipped), " holds no certificate that parses"},
      {"two certificates", file("two.pem", cert + other), " holds 2 certificates; give exactly one"},
      {"the certificate with its key", file("both.pem", cert + key), " holds a private key"},
      {"the key alone", file("key.pem", key), " holds a private key"},
      {"a file too large", file("large.pem", cert + std::string(70 * 1024, '\n')), " is too large for a certificate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto result = framework::read_trusted_certificate(c.path.string());
    ASSERT_FALSE(result) << "accepted";
    EXPECT_NE(result.error().message.find(c.path.string()), std::string::npos) << result.error().message;
    EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
  }
}

}  // namespace
