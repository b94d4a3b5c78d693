#pragma once
// The built-in configuration, assembled into the application context once per process.
#include "framework/context.hpp"
#include "framework/result.hpp"

namespace pellory::lib {

#ifdef PELLORY_TEST_BUILD
// Names the PEM file of the local live broker's certificate (test builds only).
inline constexpr char test_broker_certificate_variable[] = "PELLORY_TEST_BROKER_CERT_FILE";
#endif

// Identity, the two window definitions, build, bundle and component settings and package
// information from the embedded config/app.json; the embedded web app; the default window
// icon; the security settings (see security.hpp). Called once, on the start-up thread.
framework::Result<framework::Context> generate_context();

// The same from a given configuration table and asset table (for tests).
framework::Result<framework::Context> context_from(const framework::AssetTable& config,
                                                   const framework::AssetTable& icons, framework::AssetTable web);

}  // namespace pellory::lib
