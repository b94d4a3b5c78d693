#pragma once
// Framework commands that pages call beside the bridge's own (events, app, window): opening
// addresses in the user's default handler and desktop notifications.
#include <string>
#include <string_view>

#include "framework/acl.hpp"
#include "framework/plugin.hpp"
#include "framework/result.hpp"

namespace framework {

// The address that "plugin:opener|open_url" may hand to the system for `url`, or why not. The
// input may hold no control characters; it is parsed as a URL and the scope of component
// `plugin` is matched against the parsed form, so the scheme's letter case and the spelling of
// the host change nothing. The result is that parsed form, the one to launch.
Result<std::string> url_to_open(const Acl& acl, std::string_view plugin, std::string_view url);

// "plugin:notification|…": is_permission_granted, request_permission and notify over the
// desktop's notification service. The desktop has no per-application permission, so both
// permission commands answer granted; a missing service is reported by notify.
Plugin notification_plugin();

}  // namespace framework
