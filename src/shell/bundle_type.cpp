#include "shell/bundle_type.hpp"

#include <string>

#ifndef PELLORY_BUNDLE_TYPE
#define PELLORY_BUNDLE_TYPE ""
#endif

namespace {
constexpr std::size_t prefix_size = 20;  // "PELLORY_BUNDLE_TYPE="
}
static_assert(sizeof(PELLORY_BUNDLE_TYPE) <= pellory::shell::bundle_marker_value_size,
              "bundle type too long for the marker");

// Volatile so that the compiler reads the bytes the packager wrote instead of the ones it built.
// The prefix literal appears only here, so it is unique in the executable.
extern "C" __attribute__((used, section(".pellory_bundle"))) volatile const char
    pellory_bundle_marker[prefix_size + pellory::shell::bundle_marker_value_size] =
        "PELLORY_BUNDLE_TYPE=" PELLORY_BUNDLE_TYPE;

namespace pellory::shell {

BundleType parse_bundle_type(std::string_view value) {
  if (value == "deb") return BundleType::Deb;
  if (value == "rpm") return BundleType::Rpm;
  if (value == "appimage") return BundleType::AppImage;
  if (value == "msi") return BundleType::Msi;
  if (value == "nsis") return BundleType::Nsis;
  return BundleType::None;
}

std::string_view bundle_type_name(BundleType type) {
  switch (type) {
    case BundleType::Deb:
      return "deb";
    case BundleType::Rpm:
      return "rpm";
    case BundleType::AppImage:
      return "appimage";
    case BundleType::Msi:
      return "msi";
    case BundleType::Nsis:
      return "nsis";
    case BundleType::None:
      break;
  }
  return "";
}

BundleType bundle_type() {
  std::string value;
  for (std::size_t i = prefix_size; i < sizeof(pellory_bundle_marker); ++i) {
    char c = pellory_bundle_marker[i];
    if (c == '\0') break;
    value.push_back(c);
  }
  return parse_bundle_type(value);
}

}  // namespace pellory::shell
