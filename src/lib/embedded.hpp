#pragma once
// Files built into the executable; the tables are generated at build time.
#include "framework/assets.hpp"

namespace pellory::generated {

framework::AssetTable web_assets();    // the built web application (web/dist), brotli-compressed
framework::AssetTable config_files();  // config/, stored as is
framework::AssetTable icon_files();    // icons/32x32.png and icons/128x128.png

}  // namespace pellory::generated
