#pragma once
// Desktop notifications through the desktop's notification service.
#include <string>

#include "framework/result.hpp"

namespace framework {

// Shows one notification; an empty body shows the title alone. The first call in the process
// introduces it to the service as `app_name`. A D-Bus round trip: call it off the main thread.
Result<void> show_notification(const std::string& app_name, const std::string& title, const std::string& body);

}  // namespace framework
