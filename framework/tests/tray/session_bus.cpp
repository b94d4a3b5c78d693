/*
 * Gives the tray tests a D-Bus session of their own and the means to wait on it. A global test
 * environment starts dbus-daemon as a Child, reads its address from standard output and puts it in
 * the environment, where later connections and child processes find it. Everything that waits does
 * so by turning the default GLib main context, because the code under test answers from that same
 * thread. Watcher and the call functions build on this, so they need the environment to be set up
 * first.
 */
#include "session_bus.hpp"

#include <gio/gunixinputstream.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "framework/main_thread.hpp"

namespace tray_test {

using clock = std::chrono::steady_clock;

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of zero.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = clock::now() + limit;
  while (!done()) {
    if (clock::now() >= deadline) return false;
    // The iteration does not block, as a blocking one could sleep past the deadline. The 2 ms
    // pause is taken when nothing was dispatched, so pending events are handled without delay.
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void pump_for(std::chrono::milliseconds span) {
  pump_until([] { return false; }, span);
}

Child::Child(const std::vector<std::string>& argv) {
  std::vector<const gchar*> args;
  for (const auto& arg : argv) args.push_back(arg.c_str());
  // GLib finds the end of the arguments by this null. The pointers borrow from argv, which
  // outlives the call.
  args.push_back(nullptr);
  GError* failure = nullptr;
  process_ = g_subprocess_newv(args.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &failure);
  if (process_ == nullptr) {
    ADD_FAILURE() << "could not start " << argv[0] << ": " << failure->message;
    g_clear_error(&failure);
    return;
  }
  // The descriptor belongs to the subprocess's stream, so it is not closed here and is valid just
  // as long as process_ is held.
  fd_ = g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(g_subprocess_get_stdout_pipe(process_)));
}

Child::~Child() { stop(); }

// Calling this twice is harmless, because process_ is null after the first time; the destructor
// depends on that when a test has already stopped the child.
void Child::stop() {
  if (process_ == nullptr) return;
  auto* ended = new bool(false);  // left behind if the child never ends, as the callback may still come
  g_subprocess_send_signal(process_, SIGTERM);
  g_subprocess_wait_async(
      process_, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
        *static_cast<bool*>(data) = true;
      },
      ended);
  // A child that ignores SIGTERM is killed.
  if (!pump_until([&] { return *ended; }, std::chrono::seconds(3))) {
    g_subprocess_force_exit(process_);
    pump_until([&] { return *ended; }, std::chrono::seconds(3));
  }
  if (*ended) delete ended;
  g_object_unref(process_);
  process_ = nullptr;
  fd_ = -1;
}

// Lines already buffered are handed out before the deadline is looked at, so a burst of output
// read in one chunk is returned line by line even with no time left. Text without a closing
// newline stays in the buffer and is not returned.
std::optional<std::string> Child::next_line(std::chrono::milliseconds limit) {
  const auto deadline = clock::now() + limit;
  while (true) {
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (fd_ < 0 || clock::now() >= deadline) return std::nullopt;
    g_main_context_iteration(nullptr, FALSE);
    pollfd ready{fd_, POLLIN, 0};
    // Waiting at most 5 ms for output keeps the loop from spinning while the main context still
    // gets a turn in each round.
    if (poll(&ready, 1, 5) <= 0) continue;
    char chunk[512];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) {
      // End of output or a read error marks the stream as finished; the next round then returns
      // empty instead of waiting out the limit.
      fd_ = -1;
      continue;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

bool Child::wait_for_line(const std::string& wanted, std::chrono::milliseconds limit) {
  const auto deadline = clock::now() + limit;
  while (clock::now() < deadline) {
    // Each line gets what is left of one shared deadline, so a child that keeps printing other
    // lines cannot extend the wait.
    auto line = next_line(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()));
    if (!line) return false;
    if (*line == wanted) return true;
  }
  return false;
}

Watcher::Watcher(bool host)
    : child_(host ? std::vector<std::string>{"/usr/bin/python3", FRAMEWORK_TEST_TRAY_WATCHER}
                  : std::vector<std::string>{"/usr/bin/python3", FRAMEWORK_TEST_TRAY_WATCHER, "--no-host"}) {
  EXPECT_TRUE(child_.wait_for_line("ready")) << "the watcher did not start";
}

void Watcher::set_host(bool registered) {
  GVariant* reply = call("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", "org.pellory.test.WatcherControl",
                         "SetHostRegistered", g_variant_new("(b)", registered), "()");
  ASSERT_NE(reply, nullptr);
  g_variant_unref(reply);
}

namespace {

struct CallState {
  bool done = false;
  GVariant* reply = nullptr;
  std::string failure;
};

}  // namespace

GVariant* call(const std::string& destination, const std::string& path, const std::string& interface,
               const std::string& method, GVariant* parameters, const std::string& reply_type, std::string* failure) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return nullptr;
  // The callback writes into this local object, so the function must not return before it has run;
  // the 10 s wait below is longer than the 5 s call timeout for that reason.
  CallState state;
  g_dbus_connection_call(
      bus, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), parameters,
      G_VARIANT_TYPE(reply_type.c_str()), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<CallState*>(data);
        GError* error = nullptr;
        state->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (error) {
          state->failure = error->message;
          g_error_free(error);
        }
        state->done = true;
      },
      &state);
  // The call times out on its own after 5 s, so this always ends.
  pump_until([&] { return state.done; }, std::chrono::seconds(10));
  g_object_unref(bus);
  if (failure) *failure = state.failure;
  return state.reply;
}

GVariant* get_property(const std::string& destination, const std::string& path, const std::string& interface,
                       const std::string& property) {
  GVariant* reply = call(destination, path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", interface.c_str(), property.c_str()), "(v)");
  if (reply == nullptr) return nullptr;
  GVariant* value = nullptr;
  // Unpacking takes a new reference on the inner value, so it outlives the reply and the caller
  // must release it.
  g_variant_get(reply, "(v)", &value);
  g_variant_unref(reply);
  return value;
}

namespace {

// One private bus for every test of this program, started before the first and stopped after
// the last, so no test touches the desktop's own session bus.
class PrivateBus : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_TRUE(framework::is_main_thread());
    daemon_ = std::make_unique<Child>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"});
    auto address = daemon_->next_line();
    ASSERT_TRUE(address.has_value()) << "dbus-daemon gave no address";
    // This has to come before the first g_bus_get_sync, which connects to the address it finds and
    // then shares that connection.
    setenv("DBUS_SESSION_BUS_ADDRESS", address->c_str(), 1);
  }
  void TearDown() override {
    // GLib ends a process whose shared session connection the bus closes: it raises SIGTERM the
    // next time the main context runs. Stopping the bus runs that context while it waits for the
    // daemon to end, which would kill the program after its tests passed whenever the close comes
    // in before the daemon's exit does.
    if (GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(bus, FALSE);
      g_object_unref(bus);
    }
    daemon_.reset();
  }

 private:
  std::unique_ptr<Child> daemon_;
};

// Initialising this variable registers the environment before main runs. GoogleTest takes
// ownership and deletes it.
[[maybe_unused]] ::testing::Environment* const private_bus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

}  // namespace

}  // namespace tray_test
