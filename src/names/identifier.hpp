#pragma once
// The application identifier, taken from config/app.json at build time, and the names made
// from it, so the log folder, the keyring entries and the configuration never disagree.
#include <string_view>

#ifndef PELLORY_IDENTIFIER
#error "PELLORY_IDENTIFIER is set by src/CMakeLists.txt from config/app.json"
#endif

namespace pellory::names {

inline constexpr std::string_view identifier = PELLORY_IDENTIFIER;

// The keyring's service attribute of every stored credential.
inline constexpr std::string_view secret_service = identifier;
// The keyring schema the credentials are stored under.
inline constexpr char secret_schema[] = PELLORY_IDENTIFIER ".Secret";

}  // namespace pellory::names
