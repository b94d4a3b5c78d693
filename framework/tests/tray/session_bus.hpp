#pragma once
// A private session bus for the whole test program, a StatusNotifier watcher the tests can
// start and stop, and D-Bus calls made while the main loop keeps running (the icon under test
// answers from that same loop).
#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tray_test {

// How long a condition may take: a starved machine needs tens of seconds to start the test
// watcher (a Python process); a wait ends as soon as its condition holds.
inline constexpr std::chrono::milliseconds condition_limit = std::chrono::seconds(60);

// Runs the main loop until `done` holds or the time is up; returns whether it held.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = condition_limit);

// Runs the main loop for a short while, for "nothing happens" checks.
void pump_for(std::chrono::milliseconds span);

// A child process whose standard output is read line by line.
class Child {
 public:
  explicit Child(const std::vector<std::string>& argv);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of output, waiting at most `limit` (the main loop keeps running meanwhile).
  std::optional<std::string> next_line(std::chrono::milliseconds limit = condition_limit);
  // Waits for a line equal to `wanted`, skipping others.
  bool wait_for_line(const std::string& wanted, std::chrono::milliseconds limit = condition_limit);
  void stop();

 private:
  GSubprocess* process_ = nullptr;
  int fd_ = -1;
  std::string buffer_;
};

// The watcher of tests/e2e/sni_watcher.py, started on the private bus and ready when constructed.
class Watcher {
 public:
  explicit Watcher(bool host = true);
  void set_host(bool registered);
  Child& output() { return child_; }
  void stop() { child_.stop(); }

 private:
  Child child_;
};

// A call on the session bus; empty on failure (the failure text goes to *failure when given).
GVariant* call(const std::string& destination, const std::string& path, const std::string& interface,
               const std::string& method, GVariant* parameters, const std::string& reply_type,
               std::string* failure = nullptr);

GVariant* get_property(const std::string& destination, const std::string& path, const std::string& interface,
                       const std::string& property);

}  // namespace tray_test
