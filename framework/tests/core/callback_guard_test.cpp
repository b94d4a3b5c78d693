/*
 * Runs throwing functions through the guards and checks both the value the caller gets back and
 * the lines that reach the log. The log target has to be set and the capture opened before the
 * first guarded call, because the final comparison expects every failure, in order.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "framework/callback_guard.hpp"
#include "log_capture.hpp"

namespace {

int doubled(int value) {
  if (value < 0) throw std::invalid_argument("negative");
  return 2 * value;
}

void throws_anything(int) { throw 42; }

TEST(CallbackGuard, AnExceptionIsLoggedAtErrorAndTheFallbackAnswered) {
  framework::set_framework_log_target("callback_guard_test");
  LogCapture log("callback_guard_test");
  constexpr auto guarded_doubled = framework::guarded_callback<doubled, -1, "doubling">;
  EXPECT_EQ(guarded_doubled(4), 8);
  EXPECT_EQ(guarded_doubled(-4), -1);
  constexpr auto guarded_throw = framework::guarded_callback<throws_anything, 0, "throwing">;
  guarded_throw(1);
  framework::guarded("a body", [] { throw std::runtime_error("inner"); });
  // A thrown int carries no what(), so the log gets a fixed text.
  EXPECT_EQ(framework::guarded("a result", std::string("fallback"), []() -> std::string { throw 1; }), "fallback");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{
                "[error] doubling failed: negative", "[error] throwing failed: an exception of unknown type",
                "[error] a body failed: inner", "[error] a result failed: an exception of unknown type"}));
}

}  // namespace
