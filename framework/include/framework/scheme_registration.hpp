#pragma once
// Registering the program as the current user's handler of URL schemes: a desktop entry under
// $XDG_DATA_HOME/applications naming x-scheme-handler/<scheme>, made the default with xdg-mime.
#include <filesystem>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace framework::scheme_registration {

struct Options {
  std::string app_name;              // the entry is <app_name>-url-handler.desktop
  std::string display_name;
  std::filesystem::path executable;  // absolute path; the link is passed as its one argument
  std::vector<std::string> schemes;  // lower-case scheme names, e.g. {"myapp"}
};

std::string entry_file_name(const std::string& app_name);
std::filesystem::path entry_path(const std::string& app_name);

// The entry's text; an error for an unusable scheme name or executable path.
Result<std::string> entry_text(const Options& options);

// Writes the entry and makes it the default handler of each scheme. xdg-mime is looked up on
// PATH and run without a shell; a missing tool or a failing run is an error.
Result<void> register_schemes(const Options& options);

}  // namespace framework::scheme_registration
