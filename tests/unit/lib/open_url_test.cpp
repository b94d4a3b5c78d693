// Which addresses a page may have the system open, checked on the parsed address.
#include <gtest/gtest.h>

#include "framework/core_commands.hpp"
#include "security_tables.hpp"

namespace {

// The expected text is the normalised address, not the input: scheme and host become lower case,
// an empty path becomes a slash and a space becomes %20, while the case of the path stays.
TEST(UrlToOpen, ScopeIsMatchedOnTheParsedAddress) {
  const auto acl = pellory::generated::acl_table();
  struct Case {
    const char* input;
    const char* opened;
  };  // opened: nullptr when refused
  // Refusals cover schemes outside the scope, text without a scheme, addresses that do not parse,
  // and control characters. A tab or line break must lead to refusal and not be dropped silently,
  // as URL parsers commonly do.
  const Case cases[] = {
      {"https://example.com", "https://example.com/"},
      {"http://example.com/a?b=c#d", "http://example.com/a?b=c#d"},
      {"HTTPS://Example.COM/Path", "https://example.com/Path"},
      {"hTtP://example.com", "http://example.com/"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"MAILTO:someone@example.com", "mailto:someone@example.com"},
      {"tel:+4912345", "tel:+4912345"},
      {"https://example.com/a b", "https://example.com/a%20b"},
      {"file:///etc/passwd", nullptr},
      {"FILE:///etc/passwd", nullptr},
      {"/etc/passwd", nullptr},
      {"etc/passwd", nullptr},
      {"", nullptr},
      {"javascript:alert(1)", nullptr},
      {"data:text/html,hi", nullptr},
      {"ftp://example.com/", nullptr},
      {"pellory://auth/callback", nullptr},
      {"smb://server/share", nullptr},
      {"https://example.com/\nfile:///etc/passwd", nullptr},
      {"https://exa\tmple.com/", nullptr},
      {"https://example.com/\r", nullptr},
      {"https://example.com/\x7f", nullptr},
      {"http://[::1", nullptr},
      {"https://", nullptr},
  };
  for (const auto& c : cases) {
    auto result = framework::url_to_open(acl, "opener", c.input);
    if (c.opened) {
      ASSERT_TRUE(result) << c.input << ": " << result.error().message;
      EXPECT_EQ(*result, c.opened) << c.input;
    } else {
      ASSERT_FALSE(result) << c.input << " -> " << *result;
      // The message quotes the input exactly as given, before any normalising.
      EXPECT_EQ(result.error().message, "Not allowed to open url " + std::string(c.input));
    }
  }
}

TEST(UrlToOpen, AComponentWithoutScopeOpensNothing) {
  const auto acl = pellory::generated::acl_table();
  // The scope belongs to the component named, so opener's entries do not help shell, and an empty
  // table refuses even an ordinary web address.
  EXPECT_FALSE(framework::url_to_open(acl, "shell", "https://example.com/"));
  EXPECT_FALSE(framework::url_to_open(framework::Acl{}, "opener", "https://example.com/"));
}

}  // namespace
