#pragma once
// A private D-Bus session bus for one test program, optionally with an unlocked gnome-keyring
// Secret Service on it. The bus activates nothing by itself, so a bus without the keyring really
// has no Secret Service. Every process started here is stopped in the destructor.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

inline std::string run_capture(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(c);
  }
  return out + "'";
}

class PrivateSession {
 public:
  explicit PrivateSession(bool with_keyring) {
    char pattern[] = "/tmp/pellory-secrets-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::create_directories(root_ / "data");
    std::filesystem::create_directories(root_ / "services");
    std::filesystem::create_directories(root_ / "runtime");
    chmod((root_ / "runtime").c_str(), 0700);
    std::ofstream(root_ / "bus.conf")
        << R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)"
        << root_.string() << R"(</listen>
  <servicedir>)"
        << (root_ / "services").string() << R"(</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";
    // The bus prints its address on a pipe once it listens.
    int fds[2];
    if (pipe(fds) != 0) return;
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // only the write end goes to the bus
    bus_pid_ = spawn({"dbus-daemon", "--nofork", "--config-file=" + (root_ / "bus.conf").string(), "--print-address=3"},
                     -1, fds[1]);
    close(fds[1]);
    std::string address;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') address.push_back(c);
    close(fds[0]);
    address_ = address;
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    unsetenv("DISPLAY");  // a locked keyring must never open a prompt here
    if (with_keyring) start_keyring();
  }

  ~PrivateSession() {
    for (pid_t pid : {keyring_pid_, bus_pid_}) {
      if (pid <= 0) continue;
      kill(pid, SIGTERM);
      int status;
      for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  bool ready() const { return !address_.empty() && (!wants_keyring_ || keyring_ready_); }
  const std::string& address() const { return address_; }

  // Runs a command with this session's environment; stdout is returned.
  std::string run(const std::string& command, int* status = nullptr) const {
    return run_capture("timeout 10 " + command + " 2>/dev/null", status);
  }

 private:
  pid_t spawn(const std::vector<std::string>& argv, int stdin_fd, int keep_fd = -1) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    const int devnull = open("/dev/null", O_WRONLY);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    if (!std::getenv("PRIVATE_SESSION_DEBUG")) posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    // The child keeps only stdin/out/err and, as fd 3, `keep_fd`: an inherited pipe of the test
    // framework would otherwise stay open in a daemon and hold up whoever waits for its end.
    if (keep_fd >= 0) posix_spawn_file_actions_adddup2(&actions, keep_fd, 3);
    posix_spawn_file_actions_addclosefrom_np(&actions, keep_fd >= 0 ? 4 : 3);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(devnull);
    return pid;
  }

  void start_keyring() {
    wants_keyring_ = true;
    // Close-on-exec, so the keyring does not hold its own stdin open and sees the end of the password.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    keyring_pid_ = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, fds[0]);
    close(fds[0]);
    const char password[] = "test-password";
    (void)!write(fds[1], password, sizeof password - 1);
    close(fds[1]);
    // Ready once the Secret Service name is owned and its default collection answers.
    for (int i = 0; i < 100 && !keyring_ready_; ++i) {
      const std::string owned =
          run("gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
              "--method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets");
      if (owned.find("true") != std::string::npos) {
        int status = -1;
        run("secret-tool search --all nothing nothing", &status);
        keyring_ready_ = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  std::filesystem::path root_;
  std::string address_;
  pid_t bus_pid_ = -1;
  pid_t keyring_pid_ = -1;
  bool wants_keyring_ = false;
  bool keyring_ready_ = false;
};

}  // namespace test_support
