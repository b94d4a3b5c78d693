#pragma once
// Per-user folders of an application, after the XDG base-directory rules: the variable when it
// holds an absolute path, otherwise the standard place under $HOME; each with the application's
// identifier appended.
#include <filesystem>
#include <string_view>

namespace framework {

std::filesystem::path user_data_dir(std::string_view identifier);    // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path user_config_dir(std::string_view identifier);  // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path user_cache_dir(std::string_view identifier);   // $XDG_CACHE_HOME or ~/.cache
std::filesystem::path user_state_dir(std::string_view identifier);   // $XDG_STATE_HOME or ~/.local/state

}  // namespace framework
