/*
 * Turns start-at-login on and off for an application by writing or removing one desktop entry in
 * the autostart folder under the configuration home. entry_path does no checking itself, so
 * enable, disable and is_enabled each have the name validated before they build a path from it.
 * The entry's text is complete before anything is written, so bad options leave an existing entry
 * untouched.
 */
#include "framework/autostart.hpp"

#include <algorithm>
#include <cctype>

#include "framework/desktop_entry.hpp"

namespace framework::autostart {
namespace {

// The name becomes a file name, so a slash or a leading dot is refused: "my-app_1.2" passes, while
// "a/b", ".app" and "" do not.
bool valid_app_name(const std::string& name) {
  return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '_' || c == '.';
  });
}

}  // namespace

std::filesystem::path entry_path(const std::string& app_name) {
  return desktop_entry::config_home() / "autostart" / (app_name + ".desktop");
}

Result<std::string> entry_text(const Options& options) {
  if (!valid_app_name(options.app_name))
    return make_error(ErrorKind::invalid_args, "unusable application name \"" + options.app_name + "\"");
  // An empty path, which launcher_path returns when it cannot find the program, also stops here.
  if (!options.executable.is_absolute())
    return make_error(ErrorKind::invalid_args, "the program path must be absolute");
  auto exec = desktop_entry::exec_line(options.executable, options.arguments);
  if (!exec)
    return make_error(ErrorKind::invalid_args,
                      "an argument holds a line break and cannot be started from a login entry");
  std::string text = desktop_entry::hidden_application_entry(options.display_name, *exec);
  text += "X-GNOME-Autostart-enabled=true\n";
  return text;
}

Result<void> enable(const Options& options) {
  auto text = entry_text(options);
  if (!text) return text.error();
  if (auto error = desktop_entry::write_file_atomically(entry_path(options.app_name), *text))
    return make_error(ErrorKind::io, *error);
  return {};
}

Result<void> disable(const std::string& app_name) {
  if (!valid_app_name(app_name))
    return make_error(ErrorKind::invalid_args, "unusable application name \"" + app_name + "\"");
  std::error_code ec;
  // Removing a missing file is no error, so disabling twice succeeds.
  std::filesystem::remove(entry_path(app_name), ec);
  if (ec) return make_error(ErrorKind::io, "could not remove " + entry_path(app_name).string() + ": " + ec.message());
  return {};
}

bool is_enabled(const std::string& app_name) {
  if (!valid_app_name(app_name)) return false;
  std::error_code ec;
  // Only the file's presence counts; its contents are not read, and a lookup error reads as
  // disabled.
  return std::filesystem::is_regular_file(entry_path(app_name), ec);
}

std::filesystem::path launcher_path() {
  // An AppImage runs from a temporary mount; the file the user keeps is named by $APPIMAGE.
  if (const char* image = std::getenv("APPIMAGE"); image && image[0] == '/') {
    // A stale or relative $APPIMAGE falls through to the running executable's own path.
    std::error_code ec;
    if (std::filesystem::is_regular_file(image, ec)) return image;
  }
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self;
}

}  // namespace framework::autostart
