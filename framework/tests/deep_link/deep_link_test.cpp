/*
 * Checks which URL schemes are taken from the configuration and which program arguments count as
 * links of a scheme. Arguments are judged by parsing them as URLs, so the link that comes back can
 * be spelled differently from the argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/deep_link.hpp"

namespace {

namespace dl = framework::deep_link;

framework::Context with_components(const char* components) {
  framework::Context context;
  context.components = nlohmann::json::parse(components);
  return context;
}

TEST(DeepLinkSchemes, ComeFromTheConfiguration) {
  // "Other" comes back in lower case, the form a parsed URL gives its scheme.
  EXPECT_EQ(dl::configured_schemes(with_components(R"({"deep-link": {"desktop": {"schemes": ["myapp", "Other"]}}})")),
            (std::vector<std::string>{"myapp", "other"}));
  // Entries that are no scheme name are left out; a missing or mistyped section lists none.
  EXPECT_EQ(dl::configured_schemes(with_components(
                R"({"deep-link": {"desktop": {"schemes": ["", "1x", "a b", "x:", 3, null, "ok+.-9"]}}})")),
            (std::vector<std::string>{"ok+.-9"}));
  for (const char* none : {R"({})", R"({"deep-link": []})", R"({"deep-link": {"desktop": {"schemes": "myapp"}}})",
                           R"({"deep-link": {"mobile": {"schemes": ["myapp"]}}})"})
    EXPECT_TRUE(dl::configured_schemes(with_components(none)).empty()) << none;
}

TEST(DeepLinkArguments, ALinkIsAnArgumentThatParsesAsAUrlOfTheScheme) {
  struct Case {
    std::string argument;
    std::string href;  // "" when it is no link of the scheme
  };
  const std::vector<Case> cases = {
      {"myapp://a/x", "myapp://a/x"},
      {" myapp://a/x", "myapp://a/x"},
      {"\x1f myapp://a/x\x01 ", "myapp://a/x"},
      {"MyApp://A/x", "myapp://A/x"},
      {"my\napp://a", "myapp://a"},
      {"myapp:opaque", "myapp:opaque"},
      {"myapp://h\xff/p", "myapp://h%EF%BF%BD/p"},
      {"myapp", ""},
      {"myapps://a", ""},
      {"x-myapp://a", ""},
      {"://myapp", ""},
      {"./myapp://a", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    auto link = dl::link_of_scheme(c.argument, "myapp");
    EXPECT_EQ(link ? link->href() : "", c.href) << c.argument;
  }
  // Order is kept, and the flag and the foreign scheme are skipped.
  const std::vector<std::string> arguments = {"myapp://1", "--flag", "other://2", "MYAPP:3"};
  std::vector<std::string> found;
  for (const auto& link : dl::links_of_scheme(arguments, "myapp")) found.push_back(link.href());
  EXPECT_EQ(found, (std::vector<std::string>{"myapp://1", "myapp:3"}));
}

}  // namespace
