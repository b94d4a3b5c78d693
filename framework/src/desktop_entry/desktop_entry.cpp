/*
 * Produces the text of desktop entries and writes files so that readers see either the old or the
 * new content. exec_line quotes the program and its arguments one by one, then escapes the joined
 * line, and that result fits hidden_application_entry. Mind the return values: for the quoting
 * functions an empty optional means failure, while for write_file_atomically it means success and
 * a string is the error message.
 */
#include "framework/desktop_entry.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace framework::desktop_entry {
namespace {

// Characters that force an Exec argument into double quotes.
constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";

std::filesystem::path xdg_folder(const char* variable, const char* fallback_under_home) {
  if (const char* value = std::getenv(variable); value && *value && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  std::filesystem::path base = (home && *home) ? home : "/";
  return base / fallback_under_home;
}

}  // namespace

std::optional<std::string> quote_exec_argument(std::string_view argument) {
  std::string out;
  // An empty argument needs quotes too, or it would vanish from the line.
  bool needs_quotes = argument.empty();
  for (char c : argument) {
    // One such character refuses the whole argument, and exec_line then gives up as well.
    if (c == '\n' || c == '\r' || c == '\0') return std::nullopt;
    if (reserved.find(c) != std::string_view::npos) needs_quotes = true;
  }
  if (needs_quotes) out.push_back('"');
  // For example, the argument a b$5% becomes "a b\$5%%": the space forces the quotes, the dollar
  // sign gets a backslash and the percent sign is doubled.
  for (char c : argument) {
    // Inside quotes these four are escaped with a backslash; "%" is a field code everywhere.
    if (needs_quotes && (c == '"' || c == '`' || c == '$' || c == '\\')) out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  if (needs_quotes) out.push_back('"');
  return out;
}

std::optional<std::string> exec_line(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                     std::string_view field_code) {
  auto quoted = quote_exec_argument(program.string());
  if (!quoted) return std::nullopt;
  std::string line = *quoted;
  for (const auto& argument : arguments) {
    auto part = quote_exec_argument(argument);
    if (!part) return std::nullopt;
    line += ' ';
    line += *part;
  }
  // Appended without quoting, because quote_exec_argument would turn %u into %%u, a literal
  // percent sign.
  if (!field_code.empty()) {
    line += ' ';
    line += field_code;
  }
  // The Exec value is itself a string value, so every backslash is escaped once more.
  return escape_value(line);
}

std::string escape_value(std::string_view value) {
  std::string out;
  for (char c : value) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string hidden_application_entry(std::string_view name, std::string_view exec) {
  std::string text = "[Desktop Entry]\n";
  text += "Type=Application\n";
  text += "Version=1.5\n";
  text += "Name=" + escape_value(name) + "\n";
  // exec goes in as given: exec_line has escaped it already, and a second pass would double its
  // backslashes again.
  text += "Exec=" + std::string(exec) + "\n";
  text += "Terminal=false\n";
  text += "NoDisplay=true\n";
  return text;
}

std::filesystem::path config_home() { return xdg_folder("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path data_home() { return xdg_folder("XDG_DATA_HOME", ".local/share"); }

std::optional<std::string> write_file_atomically(const std::filesystem::path& path, std::string_view text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) return "could not create " + path.parent_path().string() + ": " + ec.message();
  // The temporary file sits beside the target, so the rename stays within one filesystem and can
  // replace the target in one step.
  std::string temp = path.string() + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return "could not create a file in " + path.parent_path().string() + ": " + std::strerror(errno);
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close and unlink may change errno.
      std::string error = std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return "could not write " + path.string() + ": " + error;
    }
    // write may accept only part of the text; the loop goes on with what is left.
    rest.remove_prefix(static_cast<size_t>(n));
  }
  // mkstemp creates the file readable by its owner only, so the usual mode is set here.
  fchmod(fd, 0644);
  // The data must reach the disk before the rename, or a crash could leave the target name on an
  // incomplete file.
  bool synced = ::fsync(fd) == 0;
  std::string error = synced ? "" : std::strerror(errno);
  // The descriptor is closed in either case, but a close error is reported only if the sync
  // worked, so the first error is kept.
  if (::close(fd) != 0 && synced) {
    synced = false;
    error = std::strerror(errno);
  }
  if (!synced) {
    ::unlink(temp.c_str());
    return "could not write " + path.string() + ": " + error;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::string error = std::strerror(errno);
    ::unlink(temp.c_str());
    return "could not replace " + path.string() + ": " + error;
  }
  return std::nullopt;
}

}  // namespace framework::desktop_entry
