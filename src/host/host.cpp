/*
 * Builds the script that defines the host object on a page's window and wraps it in a plugin.
 */
#include "host/host.hpp"

#include <nlohmann/json.hpp>

namespace pellory::host {

std::string serialize_host_info(const HostInfo& info) {
  nlohmann::ordered_json value;
  value["kind"] = info.kind;
  value["version"] = info.version;
  return value.dump();
}

std::string host_object_script(const HostInfo& info) {
  // The JSON text serves directly as a JavaScript expression. Object.freeze is shallow, which is
  // enough while both fields are strings.
  return "Object.defineProperty(window, " + nlohmann::json(host_global).dump() + ", { value: Object.freeze(" +
         serialize_host_info(info) + "), enumerable: false, configurable: false, writable: false });";
}

framework::Plugin host_plugin() {
  framework::Plugin plugin;
  plugin.name = plugin_name;
  plugin.init_scripts.push_back(host_object_script(HostInfo{}));
  return plugin;
}

}  // namespace pellory::host
