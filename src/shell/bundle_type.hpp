#pragma once
// How this copy of the program was installed, as the packaging step marked it in the executable.
#include <optional>
#include <string_view>

namespace pellory::shell {

enum class BundleType { None, Deb, Rpm, AppImage, Msi, Nsis };

// The marker's bytes: a fixed prefix and a value field of this many bytes, NUL-padded.
// The packaging step finds the prefix in the executable and overwrites the value field.
inline constexpr std::size_t bundle_marker_value_size = 16;

BundleType bundle_type();

// "deb", "rpm", "appimage", "msi", "nsis"; anything else (empty included) is no bundle.
BundleType parse_bundle_type(std::string_view value);
std::string_view bundle_type_name(BundleType type);  // "" for None

}  // namespace pellory::shell
