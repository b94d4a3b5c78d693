/*
 * Checks which window may call which command, the exact refusal texts, wildcard matching, and the
 * allow and deny lists of scopes. The permission tests start from a small shared table or an empty
 * one; the larger cases are rows of inputs with the expected answer.
 */
#include <gtest/gtest.h>

#include "framework/acl.hpp"

namespace {

// Covers a key granted to both windows, keys granted to just one, and a key that is known but
// granted to neither.
framework::Acl two_windows() {
  framework::Acl acl;
  acl.grant("secrets_get", {"main", "quickadd"});
  acl.grant("deep_link_ready", {"main"});
  acl.grant("plugin:window|hide", {"quickadd"});
  acl.known.emplace("plugin:log|log");  // known, granted to nobody
  return acl;
}

TEST(Acl, PermitsOnlyGrantedWindows) {
  const auto acl = two_windows();
  struct Case {
    const char* window;
    const char* key;
    bool permitted;
  } cases[] = {
      {"main", "secrets_get", true},
      {"quickadd", "secrets_get", true},
      {"main", "deep_link_ready", true},
      {"quickadd", "deep_link_ready", false},
      {"main", "plugin:window|hide", false},
      {"quickadd", "plugin:window|hide", true},
      {"main", "plugin:log|log", false},
      {"quickadd", "plugin:log|log", false},
      {"other", "secrets_get", false},
      {"main", "not_a_command", true},  // unknown keys reach dispatch ("not found")
  };
  // The window and key are printed on failure, as the loop would not otherwise show which row
  // broke.
  for (const auto& c : cases) EXPECT_EQ(acl.permits(c.window, c.key), c.permitted) << c.window << " " << c.key;
}

// The switch affects only keys absent from the table; an existing grant still holds.
TEST(Acl, RefuseUnknownMakesUnlistedKeysDenied) {
  auto acl = two_windows();
  acl.refuse_unknown = true;
  EXPECT_FALSE(acl.permits("main", "not_a_command"));
  EXPECT_TRUE(acl.permits("main", "secrets_get"));
}

// With no keys listed every key is unknown, and unknown keys pass while refuse_unknown is left at
// its default.
TEST(Acl, EmptyTablePermitsEverything) {
  framework::Acl acl;
  EXPECT_TRUE(acl.permits("main", "anything"));
  EXPECT_TRUE(acl.permits("quickadd", "plugin:window|hide"));
}

// Whole strings are compared, so wording, punctuation and the letter case of the command name all
// count.
TEST(Acl, RefusalTextsAreExact) {
  EXPECT_EQ(framework::command_not_found("Deep_Link_Ready"), "Command Deep_Link_Ready not found");
  EXPECT_EQ(framework::command_not_allowed("deep_link_ready"), "Command deep_link_ready not allowed by ACL");
  EXPECT_EQ(framework::invalid_args("secrets_set", "value", framework::missing_key_detail("secrets_set", "value")),
            "invalid args `value` for command `secrets_set`: command secrets_set missing required key value");
}

// A pattern must cover the entire value: "exact" does not match "exactly", and "mailto:*" does not
// match "xmailto:a". A star may stand for nothing, and it also runs across slashes and question
// marks.
TEST(Glob, Matches) {
  struct Case {
    const char* pattern;
    const char* value;
    bool match;
  } cases[] = {
      {"https://*", "https://example.com/a?b", true},
      {"https://*", "http://example.com", false},
      {"mailto:*", "mailto:someone@example.com", true},
      {"mailto:*", "xmailto:a", false},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"exact", "exact", true},
      {"exact", "exactly", false},
      {"*.png", "icon.png", true},
      {"**", "anything", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(framework::glob_match(c.pattern, c.value), c.match) << c.pattern << " " << c.value;
}

TEST(Scope, DenyWinsAndMissingScopeAllowsNothing) {
  framework::Acl acl;
  // The first list allows and the second denies. The evil.example address matches both and is
  // refused, while the file address matches neither and is refused for lack of an allowing
  // pattern.
  acl.global_scopes["opener"] = {{"https://*", "mailto:*"}, {"https://evil.example/*"}};
  EXPECT_TRUE(framework::scope_allows(acl, "opener", "https://example.com"));
  EXPECT_TRUE(framework::scope_allows(acl, "opener", "mailto:a@b.c"));
  EXPECT_FALSE(framework::scope_allows(acl, "opener", "https://evil.example/x"));
  EXPECT_FALSE(framework::scope_allows(acl, "opener", "file:///etc/passwd"));
  EXPECT_FALSE(framework::scope_allows(acl, "other", "https://example.com"));
}

}  // namespace
