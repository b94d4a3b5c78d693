#pragma once
// Registering the program as the current user's handler of URL schemes: a desktop entry under
// $XDG_DATA_HOME/applications naming x-scheme-handler/<scheme>, made the default with xdg-mime.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace framework::scheme_registration {

struct Options {
  std::string app_name;  // the entry is <app_name>-url-handler.desktop
  std::string display_name;
  std::filesystem::path executable;  // absolute path; the link is passed as its one argument
  std::vector<std::string> schemes;  // lower-case scheme names, e.g. {"myapp"}
};

std::string entry_file_name(const std::string& app_name);
std::filesystem::path entry_path(const std::string& app_name);

// The entry's text; an error for an unusable scheme name or executable path.
Result<std::string> entry_text(const Options& options);

// Writes the entry, then makes it the default handler of each scheme in the background: xdg-mime
// (looked up on PATH, run without a shell) takes tens of milliseconds a run, which the main loop
// must not wait for. An unusable entry, a failed write or a missing xdg-mime is the returned
// error and `done` is never called; otherwise `done` gets the runs' outcome on the main loop.
Result<void> register_schemes(const Options& options, std::function<void(Result<void>)> done);

}  // namespace framework::scheme_registration
