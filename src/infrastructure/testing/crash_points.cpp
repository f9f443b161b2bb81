/*
 * Parses the "<point>:<n>" crash specification and, only in builds with LUMAPOST_TEST_HOOKS,
 * counts passes through the named point and ends the process. The environment variable is read and
 * parsed once, into a function-local static.
 */
#include "infrastructure/testing/crash_points.h"

#include <charconv>

#ifdef LUMAPOST_TEST_HOOKS
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#endif

namespace lumapost {

std::optional<CrashPointSpec> parse_crash_point_spec(std::string_view text) {
  // "in_run_completion:2" gives point "in_run_completion" and pass 2, while ":2", "x:", "x:0",
  // "x:2a" and "X:1" give nullopt.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view point = text.substr(0, colon);
  for (char c : point) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return std::nullopt;
  }
  const std::string_view digits = text.substr(colon + 1);
  std::uint64_t pass = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pass);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || pass == 0) return std::nullopt;
  return CrashPointSpec{std::string(point), pass};
}

#ifdef LUMAPOST_TEST_HOOKS
namespace {

struct ArmedCrashPoint {
  bool set = false;
  std::optional<CrashPointSpec> spec;
};

const ArmedCrashPoint& armed() {
  // The static is initialized once, even under concurrent first calls; set separates an unset
  // variable from a malformed one.
  static const ArmedCrashPoint value = [] {
    const char* text = std::getenv("LUMAPOST_TEST_CRASH_AT");
    if (text == nullptr || *text == '\0') return ArmedCrashPoint{};
    return ArmedCrashPoint{true, parse_crash_point_spec(text)};
  }();
  return value;
}

}  // namespace

void pass_crash_point(std::string_view point) {
  static std::atomic<std::uint64_t> passes{0};
  const auto& crash = armed();
  if (!crash.set) return;
  if (!crash.spec) {
    std::fputs("LUMAPOST_TEST_CRASH_AT must be <point>:<n>\n", stderr);
    _exit(2);
  }
  if (point != crash.spec->point) return;
  // The counter is incremented only for the matching point; fetch_add(1) + 1 is a 1-based count
  // that exactly one pass reaches.
  if (passes.fetch_add(1) + 1 == crash.spec->pass) _exit(137);
}
#else
void pass_crash_point(std::string_view) {}
#endif

}  // namespace lumapost
