#include "lib/security.hpp"

#include <nlohmann/json.hpp>

#include "security_tables.hpp"

namespace pellory::lib {

// Both come from config/permissions and config/csp, resolved at build time; the asset table is
// not consulted.
framework::Result<void> apply_security(framework::Context& context, const framework::AssetTable&) {
  context.content_security_policy = std::string(generated::content_security_policy());
  context.acl = generated::acl_table();
  auto manifests = nlohmann::json::parse(generated::permission_manifests_json(), nullptr, false);
  if (manifests.is_discarded())
    return framework::make_error(framework::ErrorKind::config, "the permission manifests are not valid JSON");
  context.permission_manifests = std::move(manifests);
  return framework::ok();
}

}  // namespace pellory::lib
