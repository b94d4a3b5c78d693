/*
 * Builds per-user directories for an application id from the XDG variables, with a folder under
 * HOME as the fallback.
 */
#include "framework/paths.hpp"

#include <cstdlib>
#include <string>

namespace framework {
namespace {

std::filesystem::path base(const char* variable, const char* under_home) {
  const char* set = std::getenv(variable);
  // A relative or empty value is ignored: with XDG_DATA_HOME=data and HOME=/home/u, the data base
  // is /home/u/.local/share.
  if (set && *set == '/') return set;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "") / under_home;
}

}  // namespace

std::filesystem::path user_data_dir(std::string_view id) { return base("XDG_DATA_HOME", ".local/share") / id; }
std::filesystem::path user_config_dir(std::string_view id) { return base("XDG_CONFIG_HOME", ".config") / id; }
std::filesystem::path user_cache_dir(std::string_view id) { return base("XDG_CACHE_HOME", ".cache") / id; }
std::filesystem::path user_state_dir(std::string_view id) { return base("XDG_STATE_HOME", ".local/state") / id; }

}  // namespace framework
