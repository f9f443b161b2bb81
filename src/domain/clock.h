// Clock: the one source of "now" for the program, so tests can set the time.
//
// Times are integer milliseconds since the Unix epoch everywhere: in the database and across the
// command boundary. Implementations must be thread-safe.
#pragma once

#include <cstdint>

namespace lumapost {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() const = 0;
};

// The wall clock.
class SystemClock final : public Clock {
 public:
  std::int64_t now_ms() const override;
  // A process-wide instance for code that is handed no clock of its own.
  static const SystemClock& instance();
};

}  // namespace lumapost
