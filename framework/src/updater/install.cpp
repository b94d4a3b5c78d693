#include "framework/updater/install.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace framework::updater {
namespace {

Error io(const std::string& what) { return make_error(ErrorKind::io, what + ": " + std::strerror(errno)); }

Result<std::filesystem::path> read_executable_link() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return io("the running program's path is unknown");
  return std::filesystem::path(std::string(buffer, static_cast<std::size_t>(n)));
}

// Read at load time: once the file is removed, the link only names the old path with
// " (deleted)" added, even after a new copy has been put back there.
const Result<std::filesystem::path> launched_from = read_executable_link();

}  // namespace

Result<std::filesystem::path> running_executable() {
  if (!launched_from) return launched_from.error();
  struct stat named {};
  // Never create a program where there is none: the copy that was started must still be there.
  if (::stat(launched_from->c_str(), &named) != 0 || !S_ISREG(named.st_mode))
    return make_error(ErrorKind::io, "there is no program file at " + launched_from->string());
  return *launched_from;
}

Result<void> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  std::random_device random;
  auto temp = target;
  temp += ".new-" + std::to_string(random());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (fd < 0) return io("could not create " + temp.string());
  auto fail = [&](const std::string& what) {
    Error e = io(what);
    ::close(fd);
    ::unlink(temp.c_str());
    return e;
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail("could not write " + temp.string());
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0755) != 0) return fail("could not make " + temp.string() + " executable");
  if (::fsync(fd) != 0) return fail("could not sync " + temp.string());
  if (::close(fd) != 0) {
    Error e = io("could not close " + temp.string());
    ::unlink(temp.c_str());
    return e;
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    Error e = io("could not replace " + target.string());
    ::unlink(temp.c_str());
    return e;
  }
  // The rename itself is durable only once the folder is synced.
  int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

Result<void> start_after_exit(const std::filesystem::path& program, const std::vector<std::string>& argv) {
  // The child waits until every copy of the pipe's write end is gone, which happens when this
  // process ends (the end is close-on-exec, so no other program inherits it).
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return io("could not prepare the restart");
  std::vector<std::string> args = argv;
  std::vector<char*> raw;
  raw.reserve(args.size() + 1);
  for (auto& a : args) raw.push_back(a.data());
  raw.push_back(nullptr);
  const std::string path = program.string();
  pid_t first = ::fork();
  if (first < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return io("could not start the new program");
  }
  if (first == 0) {
    // Only async-signal-safe calls from here on. The grandchild is adopted by init.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    ::close(pipe_fds[1]);
    char byte;
    while (::read(pipe_fds[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(pipe_fds[0]);
    ::execv(path.c_str(), raw.data());
    ::_exit(127);
  }
  ::close(pipe_fds[0]);
  int status = 0;
  while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
  }
  // pipe_fds[1] stays open on purpose until this process ends.
  return {};
}

}  // namespace framework::updater
