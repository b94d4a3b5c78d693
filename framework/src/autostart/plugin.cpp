/*
 * Offers the login entry as the plugin commands enable, disable and is_enabled, which all use the
 * binary name as the key so that each finds the entry another wrote.
 */
#include "framework/autostart.hpp"

#include "framework/app.hpp"

namespace framework::autostart {

Plugin autostart_plugin(std::vector<std::string> arguments) {
  Plugin plugin;
  plugin.name = "autostart";
  // Runs on each enable, so enabling again records the program's current path. The handler holds
  // its own copy of this lambda because it outlives this function.
  auto options_of = [arguments = std::move(arguments)](App& app) {
    return Options{app.context().identity.binary_name, app.context().identity.product_name, launcher_path(), arguments};
  };
  plugin.commands["enable"] = [options_of](Invoke& call) {
    auto done = enable(options_of(*call.app));
    if (done) {
      call.reply.resolve();
    } else {
      call.reply.reject(done.error().message);
    }
  };
  plugin.commands["disable"] = [](Invoke& call) {
    auto done = disable(call.app->context().identity.binary_name);
    if (done) {
      call.reply.resolve();
    } else {
      call.reply.reject(done.error().message);
    }
  };
  plugin.commands["is_enabled"] = [](Invoke& call) {
    call.reply.resolve(is_enabled(call.app->context().identity.binary_name));
  };
  return plugin;
}

}  // namespace framework::autostart
