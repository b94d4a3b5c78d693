#pragma once
// One call from a page over the command bridge, and the means to answer it.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace framework {

class App;

// The answer channel of one call. Copies share one state: the first resolve() or reject()
// answers, later ones are ignored. May be used from any thread; the answer is delivered to the
// page on the main thread. If every copy is dropped unanswered, the call is rejected with
// "command {name} returned no answer" so the page never waits forever.
// Answers keep the key order they were built with (a plain nlohmann::json converts, sorted).
class Reply {
 public:
  using Deliver = std::function<void(bool ok, nlohmann::ordered_json value)>;
  Reply(std::string command, Deliver deliver);

  void resolve(nlohmann::ordered_json value = nullptr) const;
  void reject(nlohmann::ordered_json error) const;
  // The page receives the error as {"kind": kind_name(kind), "message": message}.
  void reject(const Error& error) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// An error in the form pages receive it: {"kind", "message"}, in that order.
nlohmann::ordered_json error_json(const Error& error);

struct Invoke {
  std::string command;  // as called: "do_thing" or "plugin:window|hide"
  nlohmann::json args;  // always an object (an absent argument object reads as {})
  std::string window;   // label of the window whose web view delivered the call
  Reply reply;
  // The application; a copy of the call (e.g. into a task that answers later) keeps it.
  std::shared_ptr<App> app;
  // The calling document, told apart from the earlier and later documents of the same window
  // (see PageLoadEvent::new_document).
  std::string document;

  // A named argument of the given type. Errors carry kind "invalid-args" and the exact page
  // text "invalid args `{key}` for command `{command}`: {detail}", where the detail is
  // "command {command} missing required key {key}" for an absent (or null) argument and a
  // type error ("invalid type: number, expected a string") for a mistyped one.
  template <typename T>
  Result<T> arg(std::string_view key) const;

  // As arg(), but an absent or null argument is none rather than an error.
  template <typename T>
  Result<std::optional<T>> optional_arg(std::string_view key) const;
};

template <>
Result<std::string> Invoke::arg<std::string>(std::string_view key) const;
template <>
Result<bool> Invoke::arg<bool>(std::string_view key) const;
template <>
Result<std::int64_t> Invoke::arg<std::int64_t>(std::string_view key) const;
template <>
Result<double> Invoke::arg<double>(std::string_view key) const;
template <>
Result<nlohmann::json> Invoke::arg<nlohmann::json>(std::string_view key) const;
template <>
Result<std::optional<std::string>> Invoke::optional_arg<std::string>(std::string_view key) const;
template <>
Result<std::optional<bool>> Invoke::optional_arg<bool>(std::string_view key) const;
template <>
Result<std::optional<std::int64_t>> Invoke::optional_arg<std::int64_t>(std::string_view key) const;
template <>
Result<std::optional<double>> Invoke::optional_arg<double>(std::string_view key) const;

// Handlers: the application's returns whether it took the call (false: "not found").
using CommandHandler = std::function<bool(Invoke&)>;
// A plugin command always takes the call it is registered for.
using PluginCommand = std::function<void(Invoke&)>;

// Where an application command does its work. Its handler is always called on the main thread.
enum class CommandThread {
  main,           // answers before the handler returns; not answering then is a programming error
  blocking_pool,  // takes its arguments, hands the work to the runtime's blocking pool, answers later
};

// One command of the application, as data: a table of these is the whole command surface, so
// it can be listed and checked against the published permission set.
struct AppCommand {
  std::string name;
  CommandThread thread = CommandThread::main;
  PluginCommand handler;
};
using CommandTable = std::vector<AppCommand>;

}  // namespace framework
