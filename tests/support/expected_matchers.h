// Matchers for Result<T>: assert the exact error, never just "not ok".
//   EXPECT_THAT(r, IsOkAndHolds(42));
//   EXPECT_THAT(r, IsError(ErrorKind::kValidation, "unsupported theme"));
#pragma once

#include <gmock/gmock.h>

#include "domain/app_error.h"

namespace lumapost::testing {

// Each matcher writes the formatted error to the listener, so a failure shows which error came
// back.
MATCHER(IsOk, "") {
  if (arg.has_value()) return true;
  *result_listener << "error: " << format_app_error(arg.error());
  return false;
}

MATCHER_P(IsOkAndHolds, value, "") {
  if (!arg.has_value()) {
    *result_listener << "error: " << format_app_error(arg.error());
    return false;
  }
  // ExplainMatchResult accepts either a plain value or a nested matcher, and adds that matcher's
  // explanation.
  return ::testing::ExplainMatchResult(value, *arg, result_listener);
}

MATCHER_P(IsErrorKind, kind, "") {
  if (arg.has_value()) {
    *result_listener << "holds a value";
    return false;
  }
  *result_listener << "error: " << format_app_error(arg.error());
  // Only the kind is compared here; the detail is ignored.
  return arg.error().kind() == kind;
}

MATCHER_P2(IsError, kind, detail, "") {
  if (arg.has_value()) {
    *result_listener << "holds a value";
    return false;
  }
  *result_listener << "error: " << format_app_error(arg.error());
  // The detail is converted to std::string so that a string literal is compared by content.
  return arg.error().kind() == kind && arg.error().detail() == std::string(detail);
}

}  // namespace lumapost::testing
