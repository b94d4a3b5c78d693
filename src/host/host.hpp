#pragma once
// The host object: what a page can read about its host before any of its own scripts run.
#include <string>

#include "framework/plugin.hpp"

namespace pellory::host {

inline constexpr char host_global[] = "__PELLORY_HOST__";
inline constexpr char plugin_name[] = "pellory-host";

struct HostInfo {
  std::string kind = "desktop";
  std::string version = "0.1.0";  // the host interface's version, not the program's
};

// Compact JSON, keys in field order: {"kind":"desktop","version":"0.1.0"}.
std::string serialize_host_info(const HostInfo& info);

// Defines the global as a frozen, non-enumerable, non-writable, non-configurable value.
std::string host_object_script(const HostInfo& info);

// Injects the host-object script into the top frame of every page; no commands.
framework::Plugin host_plugin();

}  // namespace pellory::host
