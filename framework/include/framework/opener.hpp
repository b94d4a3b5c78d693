#pragma once
// Opening URLs with the user's default handler (browser, mail client). Pages call
// "plugin:opener|open_url" with {url}; the URL must match the "opener" global scope of the
// context's Acl.
#include <string>

#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace framework {

// Hands a URL to the desktop's default handler. Only absolute URLs whose scheme is one of
// http, https, mailto and tel are accepted, whatever the caller checked before.
Result<void> open_url(const std::string& url);

Plugin opener_plugin();

}  // namespace framework
