#pragma once
// Entry points that a C library calls (GLib signals and sources, D-Bus method handlers, the
// application's command line) must not let an exception through: unwinding across the C frames
// ends the process, and with it every queued link and unsaved state. Each such entry point runs
// its body through guarded(), which logs the exception at error and carries on.
#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

namespace framework {

namespace detail {
// Logs "{where} failed: {what}" at error on the framework's logger; never throws.
void report_callback_failure(const char* where, const char* what) noexcept;
}  // namespace detail

// Runs `body`; when it throws, logs the failure under `where` and returns `fallback`.
template <typename R, typename F>
R guarded(const char* where, R fallback, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    detail::report_callback_failure(where, e.what());
  } catch (...) {
    detail::report_callback_failure(where, "an exception of unknown type");
  }
  return fallback;
}

template <typename F>
void guarded(const char* where, F&& body) noexcept {
  static_assert(std::is_void_v<std::invoke_result_t<F>>, "give a fallback for a body with a result");
  try {
    std::forward<F>(body)();
  } catch (const std::exception& e) {
    detail::report_callback_failure(where, e.what());
  } catch (...) {
    detail::report_callback_failure(where, "an exception of unknown type");
  }
}

// A plain function's guarded twin, for handing to a C library where the function itself was:
//   g_signal_connect(widget, "destroy", G_CALLBACK((guarded_callback<on_destroy, 0, "window destroyed">)), w);
// `fallback` is what a function with a result answers when it threw.
template <std::size_t N>
struct CallbackName {
  char text[N];
  constexpr CallbackName(const char (&name)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = name[i];
  }
};

namespace detail {
template <auto Function, auto Fallback, CallbackName Name, typename Signature>
struct GuardedCallback;
template <auto Function, auto Fallback, CallbackName Name, typename R, typename... Args>
struct GuardedCallback<Function, Fallback, Name, R (*)(Args...)> {
  static R call(Args... args) noexcept {
    if constexpr (std::is_void_v<R>)
      guarded(Name.text, [&] { Function(args...); });
    else
      return guarded(Name.text, static_cast<R>(Fallback), [&] { return Function(args...); });
  }
};
}  // namespace detail

template <auto Function, auto Fallback, CallbackName Name>
inline constexpr auto guarded_callback = &detail::GuardedCallback<Function, Fallback, Name, decltype(Function)>::call;

}  // namespace framework
