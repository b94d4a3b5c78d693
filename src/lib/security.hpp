#pragma once
// The security part of the context: the content-security policy sent with HTML pages and the
// permission tables the command bridge checks every page call against.
#include "framework/assets.hpp"
#include "framework/context.hpp"
#include "framework/result.hpp"

namespace pellory::lib {

// Fills the content-security policy, the permission table and the manifests from the tables
// resolved at build time.
framework::Result<void> apply_security(framework::Context& context, const framework::AssetTable& config);

}  // namespace pellory::lib
