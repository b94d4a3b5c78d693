#include "lib/security.hpp"

namespace pellory::lib {

// No policy files yet: pages get no Content-Security-Policy header and an empty permission
// table, which lets every window call every command.
framework::Result<void> apply_security(framework::Context&, const framework::AssetTable&) {
  return framework::ok();
}

}  // namespace pellory::lib
