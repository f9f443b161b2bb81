// A clock the test sets and advances by hand.
#pragma once

#include <atomic>
#include <cstdint>

#include "domain/clock.h"

namespace lumapost::testing {

class FakeClock final : public Clock {
 public:
  static constexpr std::int64_t kDefaultStartMs = 1'767'225'600'000;  // 2026-01-01

  explicit FakeClock(std::int64_t start_ms = kDefaultStartMs) : now_(start_ms) {}
  std::int64_t now_ms() const override { return now_.load(); }
  void set(std::int64_t ms) { now_.store(ms); }
  void advance(std::int64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace lumapost::testing
