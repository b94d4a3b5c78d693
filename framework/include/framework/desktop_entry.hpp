#pragma once
// Writing freedesktop.org desktop entries: Exec-line quoting, file text, atomic writes.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace framework::desktop_entry {

// One argument of an Exec line, quoted so that the launcher hands it over unchanged.
// Empty when the argument cannot be written at all (it holds a line break or NUL).
std::optional<std::string> quote_exec_argument(std::string_view argument);

// The whole Exec value: program and arguments quoted, then `field_code` (e.g. "%u") unquoted.
// Empty when some argument cannot be written.
std::optional<std::string> exec_line(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                     std::string_view field_code = {});

// A value of a localestring/string key: no line breaks, backslashes escaped.
std::string escape_value(std::string_view value);

// The first lines of an entry that starts a program and is not listed in menus (no trailing
// keys such as MimeType): type, version, name, Exec, no terminal, NoDisplay.
std::string hidden_application_entry(std::string_view name, std::string_view exec);

// $XDG_CONFIG_HOME, or ~/.config; $XDG_DATA_HOME, or ~/.local/share. Only absolute settings count.
std::filesystem::path config_home();
std::filesystem::path data_home();

// Writes `text` to `path` through a temporary file and a rename, creating the folder.
// Returns the error text on failure.
std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view text);

}  // namespace framework::desktop_entry
