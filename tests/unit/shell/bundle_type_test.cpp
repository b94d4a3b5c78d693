/*
 * Checks that bundle type names and enum values convert both ways, and that the running program's
 * own marker decodes to the value configured for the build.
 */
#include "shell/bundle_type.hpp"

#include <gtest/gtest.h>

namespace pellory::shell {
namespace {

TEST(BundleType, ParsesTheSixValues) {
  struct Case {
    std::string_view text;
    BundleType expected;
  };
  // Matching is exact: other letter case, a trailing space or an unlisted name gives None, just as
  // empty text does.
  const Case cases[] = {
      {"deb", BundleType::Deb},  {"rpm", BundleType::Rpm},   {"appimage", BundleType::AppImage},
      {"msi", BundleType::Msi},  {"nsis", BundleType::Nsis}, {"", BundleType::None},
      {"DEB", BundleType::None}, {"deb ", BundleType::None}, {"snap", BundleType::None},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_bundle_type(c.text), c.expected) << c.text;
}

TEST(BundleType, NamesRoundTrip) {
  for (auto t :
       {BundleType::Deb, BundleType::Rpm, BundleType::AppImage, BundleType::Msi, BundleType::Nsis, BundleType::None}) {
    EXPECT_EQ(parse_bundle_type(bundle_type_name(t)), t);
  }
}

TEST(BundleType, TheTestBuildCarriesTheConfiguredMarker) {
  // The marker holds the build's configured value until a packager rewrites it.
  EXPECT_EQ(bundle_type(), parse_bundle_type(PELLORY_BUNDLE_TYPE));
}

}  // namespace
}  // namespace pellory::shell
