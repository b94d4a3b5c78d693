// Signatures here are made by the minisign tool itself, with keys drawn for this run.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/updater/signature.hpp"

// POSIX leaves the declaration of environ to the program. The run helper passes it to
// posix_spawnp, which takes the child's environment as an explicit argument.
extern char** environ;

namespace fs = std::filesystem;
using namespace framework::updater;

namespace {

// Starts a program found through PATH, waits for it and returns its exit status. A program that
// cannot be started, or that a signal ends, gives -1, so a caller comparing with 0 catches both.
// The list is taken by value because the spawn call wants writable char pointers; those in raw
// stay valid as long as argv does.
int run(std::vector<std::string> argv) {
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  // The argument array has to end in a null pointer, which is how the spawn call finds its length.
  raw.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads in binary so that line ends and NUL bytes arrive unchanged. A file that cannot be opened
// reads as an empty string, without an error of its own.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The key pairs a and b and the package are made once and shared by the tests through dir_. Tests
// alter copies of the package or signature in memory, never the files, so their order does not
// matter.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    dir_ = fs::temp_directory_path() / ("minisign-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // With -W the secret key gets no password, so neither this command nor the later signing stops
    // at a prompt.
    ASSERT_EQ(run({"minisign", "-G", "-W", "-p", (dir_ / "a.pub").string(), "-s", (dir_ / "a.key").string()}), 0);
    ASSERT_EQ(run({"minisign", "-G", "-W", "-p", (dir_ / "b.pub").string(), "-s", (dir_ / "b.key").string()}), 0);
    std::ofstream(dir_ / "package", std::ios::binary) << "the package bytes\n";
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Signs the package with key `key` and returns the signature file's text.
  static std::string sign(const std::string& key, const std::string& trusted, bool legacy = false) {
    // Each call writes to this same path. A test that needs two signatures has to keep the
    // returned texts, as the refusal table does with a prehashed and a legacy one.
    auto sig = dir_ / "package.minisig";
    std::vector<std::string> argv{
        "minisign",   "-S", "-s",   (dir_ / (key + ".key")).string(), "-m", (dir_ / "package").string(), "-x",
        sig.string(), "-t", trusted};
    // Index 2 puts the option right after -S, ahead of the -s pair, so no option is split from its
    // value. Legacy signatures cover the package bytes themselves, the default ones a hash of
    // them.
    if (legacy) argv.insert(argv.begin() + 2, "-l");
    EXPECT_EQ(run(argv), 0);
    return slurp(sig);
  }
  // An ASSERT cannot be used in a function that returns a value, so a failed parse is recorded
  // with EXPECT and an empty key is returned.
  static PublicKey key(const std::string& name) {
    auto k = parse_public_key(slurp(dir_ / (name + ".pub")));
    EXPECT_TRUE(k);
    return k.value_or(PublicKey{});
  }
  static std::vector<std::uint8_t> package() { return bytes(slurp(dir_ / "package")); }
  static inline fs::path dir_;
};

}  // namespace

TEST_F(Minisign, PrehashedSignatureVerifiesAndYieldsTheTrustedComment) {
  auto sig = sign("a", "timestamp:1700000000 file:package version:0.3.0");
  auto checked = verify_signature(key("a"), package(), sig);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ(*checked, "timestamp:1700000000 file:package version:0.3.0");
  // The version is read from the comment that verification returned, not from the raw signature
  // text.
  EXPECT_EQ(signed_version(*checked), "0.3.0");
}

TEST_F(Minisign, LegacySignatureVerifies) {
  auto sig = sign("a", "version:0.3.0", true);
  // An empty text, as slurp gives for an absent file, fails here before verification is tried.
  ASSERT_NE(sig.find('\n'), std::string::npos);
  auto checked = verify_signature(key("a"), package(), sig);
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ(signed_version(*checked), "0.3.0");
}

TEST_F(Minisign, RefusalTable) {
  const auto good = sign("a", "version:0.3.0");
  const auto legacy = sign("a", "version:0.3.0", true);
  auto tampered = package();
  // Flipping one bit keeps the length the same, while the longer copy keeps all the original bytes
  // and only adds one at the end.
  tampered[0] ^= 1;
  auto longer = package();
  longer.push_back('x');
  // The trusted comment changed after signing: the global signature no longer matches.
  auto edited = good;
  // 13 is the length of "version:0.3.0", and the new text is just as long, so the rest of the
  // signature file keeps its place.
  edited.replace(edited.find("version:0.3.0"), 13, "version:9.9.9");
  // The error part is searched for inside the message, so a row passes only when the refusal comes
  // for the expected reason and not for some earlier one.
  struct Case {
    const char* what;
    PublicKey key;
    std::vector<std::uint8_t> data;
    std::string signature;
    const char* error_part;
  } cases[] = {
      {"tampered package (prehashed)", key("a"), tampered, good, "does not match"},
      {"tampered package (legacy)", key("a"), tampered, legacy, "does not match"},
      {"extra byte", key("a"), longer, good, "does not match"},
      {"another key", key("b"), package(), good, "another key"},
      {"edited trusted comment", key("a"), package(), edited, "trusted comment"},
      {"not a signature", key("a"), package(), "hello", "not a minisign signature"},
      {"empty signature", key("a"), package(), "", "not a minisign signature"},
  };
  for (const auto& c : cases) {
    auto checked = verify_signature(c.key, c.data, c.signature);
    ASSERT_FALSE(checked) << c.what;
    EXPECT_NE(checked.error().message.find(c.error_part), std::string::npos)
        << c.what << ": " << checked.error().message;
  }
  // Same key bytes but another key id: refused on the id.
  auto wrong_id = key("a");
  // Inverting all bits of one byte gives a different id whatever key was drawn.
  wrong_id.key_id[0] ^= 0xff;
  EXPECT_FALSE(verify_signature(wrong_id, package(), good));
}

TEST_F(Minisign, PublicKeyForms) {
  const auto file = slurp(dir_ / "a.pub");
  auto from_file = parse_public_key(file);
  ASSERT_TRUE(from_file);
  // Everything after the first newline is the bare key line, which must parse to the same key as
  // the file with its comment line.
  auto second_line = file.substr(file.find('\n') + 1);
  auto from_line = parse_public_key(second_line);
  ASSERT_TRUE(from_line);
  EXPECT_EQ(0, std::memcmp(from_file->key, from_line->key, 32));
  // The built-in configuration's form: the whole two-line file in base64.
  std::string encoded;
  {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    // Three bytes make 24 bits, written as four digits of 6 bits each, highest first. "unt" is
    // 0x756E74, which splits into 29, 22, 57, 52 and gives "dW50". The casts keep bytes above 0x7f
    // from being sign-extended into their neighbours.
    for (; i + 2 < file.size(); i += 3) {
      unsigned v = (unsigned char)file[i] << 16 | (unsigned char)file[i + 1] << 8 | (unsigned char)file[i + 2];
      for (int s = 18; s >= 0; s -= 6) encoded += alphabet[(v >> s) & 63];
    }
    // One byte left over gives two digits and "==", two bytes give three digits and a single "=".
    if (i < file.size()) {
      unsigned v = (unsigned char)file[i] << 16 | (i + 1 < file.size() ? (unsigned char)file[i + 1] << 8 : 0);
      encoded += alphabet[(v >> 18) & 63];
      encoded += alphabet[(v >> 12) & 63];
      encoded += i + 1 < file.size() ? alphabet[(v >> 6) & 63] : '=';
      encoded += '=';
    }
  }
  auto from_config = parse_public_key_base64_file(encoded);
  ASSERT_TRUE(from_config) << from_config.error().message;
  EXPECT_EQ(0, std::memcmp(from_file->key_id, from_config->key_id, 8));
  // "AAAA" is valid base64 but decodes to three bytes, too few for a key.
  EXPECT_FALSE(parse_public_key("untrusted comment: x\nAAAA"));
  EXPECT_FALSE(parse_public_key_base64_file("not base64!"));
}

// A version counts only when exactly one field, set off by spaces or tabs, starts with "version:"
// and has text after it. Two such fields give none rather than the first or last.
TEST(SignedVersion, Table) {
  struct Case {
    const char* comment;
    std::optional<std::string> version;
  } cases[] = {
      {"timestamp:1 file:pellory version:0.3.0", "0.3.0"},
      {"version:1.0.0-rc.1", "1.0.0-rc.1"},
      {"timestamp:1\tfile:x\tversion:0.3.0", "0.3.0"},
      {"timestamp:1 file:pellory", std::nullopt},
      {"timestamp:1700000000\tfile:pellory\thashed", std::nullopt},
      {"version:", std::nullopt},
      {"version:0.3.0 version:0.4.0", std::nullopt},
      {"myversion:0.3.0", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(signed_version(c.comment), c.version) << c.comment;
}
