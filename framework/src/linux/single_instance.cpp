#include "framework/single_instance.hpp"

#include "core/impl_access.hpp"
#include "linux/app_impl.hpp"

namespace framework {

Plugin single_instance_plugin(SecondLaunchHandler on_second_launch) {
  Plugin plugin;
  plugin.name = "single-instance";
  plugin.init = [handler = std::move(on_second_launch)](App& app) -> Result<void> {
    // The application's unique name on the session bus is the lock; registering it either
    // makes us the running instance or hands our command line over and exits (code 0).
    App::Impl& impl = *detail::impl_of(app);
    impl.second_launch = handler;
    return detail::register_application(impl);
  };
  return plugin;
}

}  // namespace framework
