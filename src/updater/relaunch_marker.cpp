/*
 * Tells a start that follows an update from an ordinary one by reading a small file that names the
 * version being installed. read_relaunch_marker finds the path, and read_relaunch_marker_at opens,
 * reads and deletes the file, then compares its trimmed text with the running version. A marker
 * therefore counts for one start, and a read problem is logged and treated as no marker.
 */
#include "updater/relaunch_marker.hpp"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "framework/app.hpp"
#include "framework/log.hpp"
#include "framework/updater/version.hpp"
#include "names/log_targets.hpp"

namespace pellory::updater {
namespace {

auto log() { return framework::logger(log_targets::updater); }

bool white_space(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::optional<std::string> trim_marker_text(std::string_view text) {
  // The GLib calls below require valid UTF-8, so validation has to come first.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  while (begin < end && white_space(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  // Walks back one whole character at a time, since a space such as U+3000 takes three bytes. Text
  // made up of white space ends as an empty string, not as none.
  while (end > begin) {
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !white_space(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

// Falls back to exact text when either side does not parse, so an unusual version string still
// matches itself.
bool marker_names_version(std::string_view trimmed, std::string_view running) {
  auto marker = framework::updater::parse_version(trimmed);
  auto current = framework::updater::parse_version(running);
  if (marker && current) return std::is_eq(framework::updater::compare_versions(*marker, *current));
  return trimmed == running;
}

bool read_relaunch_marker_at(const std::filesystem::path& path, std::string_view running_version) {
  // Only a regular file is a marker. Opened without following a link and without waiting on a
  // pipe, and judged by what was opened, so nothing can be swapped in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    // This is how O_NOFOLLOW reports a link as the last part of the path. A missing file, the
    // normal case, stays silent below.
    if (error == ELOOP) {
      log()->warn("could not read the relaunch marker: it is a symbolic link, not a file");
    } else if (error != ENOENT) {
      log()->warn("could not read the relaunch marker: {}", std::strerror(error));
    }
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    log()->warn("could not read the relaunch marker: {}", std::strerror(error));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    log()->warn("could not read the relaunch marker: {}",
                S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file");
    return false;
  }
  std::string content;
  bool read_failed = false;
  char buffer[4096];
  // Reads on until the content passes the limit, which tells a full file from an oversized one:
  // 4096 bytes are followed by a read that returns 0, while a 4097th byte ends the loop and is
  // refused. Content stays within 8192 bytes however large the file is.
  while (content.size() <= max_marker_bytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      // A signal interrupted the read before any data arrived, so it is simply repeated.
      if (errno == EINTR) continue;
      read_failed = true;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  // Stays empty after a read error, an oversized file or invalid UTF-8, and is tested only after
  // the removal below.
  std::optional<std::string> text;
  if (read_failed) {
    log()->warn("could not read the relaunch marker: read error");
  } else if (content.size() > max_marker_bytes) {
    log()->warn("could not read the relaunch marker: it is larger than {} bytes", max_marker_bytes);
  } else {
    text = trim_marker_text(content);
    if (!text) log()->warn("could not read the relaunch marker: it is not UTF-8 text");
  }
  // A marker file that cannot be read is removed too, so it affects one start at most.
  std::error_code removed;
  // remove also returns false when the file is already gone, but then sets no error, so that case
  // is not reported.
  if (!std::filesystem::remove(path, removed) && removed)
    log()->warn("could not remove the relaunch marker: {}", removed.message());
  if (!text) return false;
  if (marker_names_version(*text, running_version)) {
    log()->info("relaunched after updating to Pellory {}", running_version);
    return true;
  }
  // The marker is written before the program is replaced, so a failed install leaves one behind:
  // 1.4.0 starts, finds 1.5.0 named and treats this as an ordinary start.
  log()->info("ignoring the marker of an update that did not finish");
  return false;
}

std::optional<std::filesystem::path> relaunch_marker_path(framework::App& app) {
  auto folder = app.data_dir();
  if (folder.empty()) {
    log()->warn("no local data directory for the relaunch marker: {}", "the data folder is unknown");
    return std::nullopt;
  }
  return std::filesystem::path(folder) / relaunch_marker_name;
}

bool read_relaunch_marker(framework::App& app) {
  auto path = relaunch_marker_path(app);
  if (!path) return false;
  return read_relaunch_marker_at(*path, app.context().identity.version);
}

}  // namespace pellory::updater
