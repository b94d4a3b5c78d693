/*
 * Carries a command's answer back to its caller and reads the command's typed arguments. Copies of
 * a Reply share one State, which lets the first answer through and hands it to run_on_main for
 * delivery. Arguments are read in layers: find_arg locates the value, optional_typed converts it,
 * and required turns an absent one into an error. Failures come back as invalid_args errors that
 * name the command and the key.
 */
#include "framework/invoke.hpp"

#include <atomic>
#include <limits>

#include "framework/acl.hpp"
#include "framework/main_thread.hpp"

namespace framework {

// Shared by the copies of a Reply, so it is destroyed when the last copy goes, which is the moment
// a forgotten answer can be detected.
struct Reply::State {
  std::string command;
  Deliver deliver;
  std::atomic<bool> answered{false};

  void answer(bool ok, nlohmann::ordered_json value) {
    // The exchange makes test and claim one step, so of two threads answering at once only one
    // delivers; later answers are dropped silently.
    if (answered.exchange(true)) return;
    // deliver is copied, not reached through this, because a queued call may run after the State
    // is gone, as when the destructor sends the answer.
    run_on_main([deliver = deliver, ok, value = std::move(value)]() mutable { deliver(ok, std::move(value)); });
  }
  // A handler that drops its reply unanswered would leave the caller waiting, so the State rejects
  // on its behalf.
  ~State() {
    if (!answered.load() && deliver) answer(false, "command " + command + " returned no answer");
  }
};

Reply::Reply(std::string command, Deliver deliver) : state_(std::make_shared<State>()) {
  state_->command = std::move(command);
  state_->deliver = std::move(deliver);
}

void Reply::resolve(nlohmann::ordered_json value) const { state_->answer(true, std::move(value)); }
void Reply::reject(nlohmann::ordered_json error) const { state_->answer(false, std::move(error)); }
void Reply::reject(const Error& error) const { reject(error_json(error)); }

nlohmann::ordered_json error_json(const Error& error) {
  return {{"kind", kind_name(error.kind)}, {"message", error.message}};
}
bool Reply::answered() const { return state_->answered.load(); }

namespace {

const char* json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer";
    case nlohmann::json::value_t::number_float:
      return "floating point";
    case nlohmann::json::value_t::string:
      return "string";
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Error args_error(const Invoke& call, std::string_view key, const std::string& detail) {
  return make_error(ErrorKind::invalid_args, invalid_args(call.command, key, detail));
}

// Scalars are shown with their value, containers and null by kind only, which keeps a large array
// out of the message. The number 5 where a string is due gives "invalid type: integer `5`,
// expected a string".
Error type_error(const Invoke& call, std::string_view key, const nlohmann::json& value, const char* expected) {
  std::string shown;
  if (value.is_string())
    shown = "string " + value.dump();
  else if (value.is_primitive() && !value.is_null())
    shown = std::string(json_kind(value)) + " `" + value.dump() + "`";
  else
    shown = json_kind(value);
  return args_error(call, key, "invalid type: " + shown + ", expected " + expected);
}

// nullptr when the argument is absent or null.
const nlohmann::json* find_arg(const Invoke& call, std::string_view key) {
  // Arguments that are not an object hold no keys, so a lookup in them counts as absent. The
  // returned pointer refers into call.args and must not outlive it.
  if (!call.args.is_object()) return nullptr;
  auto it = call.args.find(key);
  if (it == call.args.end() || it->is_null()) return nullptr;
  return &*it;
}

// Keeps three outcomes apart: absent or null is an empty optional, a value that converts is a
// filled one, and a value of the wrong type is an error, not an absence. convert therefore sees
// only non-null values.
template <typename T, typename Convert>
Result<std::optional<T>> optional_typed(const Invoke& call, std::string_view key, Convert convert) {
  const nlohmann::json* value = find_arg(call, key);
  if (!value) return std::optional<T>{};
  auto converted = convert(*value);
  if (!converted) return converted.error();
  return std::optional<T>(std::move(*converted));
}

template <typename T>
Result<T> required(const Invoke& call, std::string_view key, Result<std::optional<T>> found) {
  if (!found) return std::move(found).error();
  // The lookup went well but found nothing; an explicit null is reported as missing too.
  if (!found->has_value()) return args_error(call, key, missing_key_detail(call.command, key));
  return std::move(**found);
}

}  // namespace

template <>
Result<std::optional<std::string>> Invoke::optional_arg<std::string>(std::string_view key) const {
  return optional_typed<std::string>(*this, key, [&](const nlohmann::json& v) -> Result<std::string> {
    // The bridge script sends this marker for a page string that holds an unpaired surrogate.
    if (v.is_object() && v.size() == 1 && v.contains("fw:unpaired-surrogate"))
      return args_error(*this, key, "invalid unicode code point: unpaired surrogate");
    if (!v.is_string()) return type_error(*this, key, v, "a string");
    return v.get<std::string>();
  });
}

template <>
Result<std::optional<bool>> Invoke::optional_arg<bool>(std::string_view key) const {
  // Nothing is coerced: 0, 1 and "true" are type errors.
  return optional_typed<bool>(*this, key, [&](const nlohmann::json& v) -> Result<bool> {
    if (!v.is_boolean()) return type_error(*this, key, v, "a boolean");
    return v.get<bool>();
  });
}

template <>
Result<std::optional<std::int64_t>> Invoke::optional_arg<std::int64_t>(std::string_view key) const {
  return optional_typed<std::int64_t>(*this, key, [&](const nlohmann::json& v) -> Result<std::int64_t> {
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_unsigned() &&
        v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return static_cast<std::int64_t>(v.get<std::uint64_t>());
    return type_error(*this, key, v, "i64");
  });
}

template <>
Result<std::optional<double>> Invoke::optional_arg<double>(std::string_view key) const {
  return optional_typed<double>(*this, key, [&](const nlohmann::json& v) -> Result<double> {
    // Integers are accepted as well, so 3 arrives as 3.0. Beyond 2^53 neighbouring integers can
    // round to the same double.
    if (!v.is_number()) return type_error(*this, key, v, "f64");
    return v.get<double>();
  });
}

template <>
Result<std::string> Invoke::arg<std::string>(std::string_view key) const {
  return required<std::string>(*this, key, optional_arg<std::string>(key));
}
template <>
Result<bool> Invoke::arg<bool>(std::string_view key) const {
  return required<bool>(*this, key, optional_arg<bool>(key));
}
template <>
Result<std::int64_t> Invoke::arg<std::int64_t>(std::string_view key) const {
  return required<std::int64_t>(*this, key, optional_arg<std::int64_t>(key));
}
template <>
Result<double> Invoke::arg<double>(std::string_view key) const {
  return required<double>(*this, key, optional_arg<double>(key));
}
// Accepts a value of any type but null, and returns a copy the caller may keep after the call.
template <>
Result<nlohmann::json> Invoke::arg<nlohmann::json>(std::string_view key) const {
  const nlohmann::json* value = find_arg(*this, key);
  if (!value) return args_error(*this, key, missing_key_detail(command, key));
  return *value;
}

}  // namespace framework
