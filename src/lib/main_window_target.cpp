/*
 * Builds a delivery target whose callbacks reach the main window through the application handle.
 */
#include "lib/main_window_target.hpp"

#include <nlohmann/json.hpp>

#include "shell/windows.hpp"

namespace pellory::lib {

deep_link::DeliveryTarget main_window_target(framework::App app) {
  deep_link::DeliveryTarget target;
  target.emit_to_main = [app](const std::string& payload) mutable -> std::optional<std::string> {
    auto sent = app.emit_to(shell::main_label, deep_link::deep_link_event, nlohmann::json::parse(payload));
    if (!sent) return sent.error().message;
    return std::nullopt;
  };
  // Captures the handle by value, so the callback does not depend on the lifetime of this
  // function's parameter.
  target.show_main = [app]() mutable { shell::show_main(app); };
  return target;
}

}  // namespace pellory::lib
