#pragma once
// Where links reach the web app: the deep-link event of window main, which is shown first.
#include "deep_link/handler.hpp"
#include "framework/app.hpp"

namespace pellory::lib {

deep_link::DeliveryTarget main_window_target(framework::App app);

}  // namespace pellory::lib
