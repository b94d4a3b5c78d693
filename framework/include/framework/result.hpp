#pragma once
// Errors as values. A small stand-in for std::expected (not in g++ 12), used by every
// fallible call of the framework and of the code built on it.
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace framework {

// What kind of failure an error is, for callers that branch on the cause; its name (kind_name)
// is the short word that pages and logs see ("io", "invalid-args", "not-found", …).
enum class ErrorKind {
  busy,
  config,
  corrupt,
  emit,
  exists,
  failed,
  feed,
  http,
  image,
  invalid,
  invalid_args,
  invalid_key,
  invalid_state,
  invalid_value,
  io,
  missing,
  not_allowed,
  not_found,
  panic,
  registration,
  replaced,
  signature,
  unavailable,
  unsupported,
  version,
};

constexpr std::string_view kind_name(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::busy:
      return "busy";
    case ErrorKind::config:
      return "config";
    case ErrorKind::corrupt:
      return "corrupt";
    case ErrorKind::emit:
      return "emit";
    case ErrorKind::exists:
      return "exists";
    case ErrorKind::failed:
      return "failed";
    case ErrorKind::feed:
      return "feed";
    case ErrorKind::http:
      return "http";
    case ErrorKind::image:
      return "image";
    case ErrorKind::invalid:
      return "invalid";
    case ErrorKind::invalid_args:
      return "invalid-args";
    case ErrorKind::invalid_key:
      return "invalid-key";
    case ErrorKind::invalid_state:
      return "invalid-state";
    case ErrorKind::invalid_value:
      return "invalid-value";
    case ErrorKind::io:
      return "io";
    case ErrorKind::missing:
      return "missing";
    case ErrorKind::not_allowed:
      return "not-allowed";
    case ErrorKind::not_found:
      return "not-found";
    case ErrorKind::panic:
      return "panic";
    case ErrorKind::registration:
      return "register";
    case ErrorKind::replaced:
      return "replaced";
    case ErrorKind::signature:
      return "signature";
    case ErrorKind::unavailable:
      return "unavailable";
    case ErrorKind::unsupported:
      return "unsupported";
    case ErrorKind::version:
      return "version";
  }
  return "failed";
}

// `message` is the human-readable text that gets logged or shown.
struct Error {
  ErrorKind kind = ErrorKind::failed;
  std::string message;

  friend bool operator==(const Error&, const Error&) = default;
};

inline Error make_error(ErrorKind kind, std::string message) { return Error{kind, std::move(message)}; }

template <typename T>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<std::remove_cvref_t<T>, Error>, "Result<Error> is ambiguous");

 public:
  Result(const T& value) : state_(std::in_place_index<0>, value) {}
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}
  // The constraint keeps copies and moves of Result on their own constructors.
  template <typename U>
  requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
           // NOLINTNEXTLINE(bugprone-forwarding-reference-overload)
           !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
      : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool has_value() const noexcept { return state_.index() == 0; }
  explicit operator bool() const noexcept { return has_value(); }

  // Reading the value of a failed result (or the error of a good one) is a programming error
  // and ends the process rather than throwing.
  T& value() & {
    check(true);
    return std::get<0>(state_);
  }
  const T& value() const& {
    check(true);
    return std::get<0>(state_);
  }
  T&& value() && {
    check(true);
    return std::get<0>(std::move(state_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& {
    check(false);
    return std::get<1>(state_);
  }
  Error&& error() && {
    check(false);
    return std::get<1>(std::move(state_));
  }

  template <typename U>
  T value_or(U&& fallback) const& {
    return has_value() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
  }

 private:
  void check(bool want_value) const {
    if (has_value() != want_value) std::abort();
  }
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool has_value() const noexcept { return !failed_; }
  explicit operator bool() const noexcept { return has_value(); }
  void value() const {
    if (failed_) std::abort();
  }
  const Error& error() const& {
    if (!failed_) std::abort();
    return error_;
  }
  Error&& error() && {
    if (!failed_) std::abort();
    return std::move(error_);
  }

 private:
  Error error_;
  bool failed_ = false;
};

inline Result<void> ok() { return {}; }

}  // namespace framework

// Short alias for code that names the framework often.
namespace fw = framework;
