// What the benchmarks share: a seeded in-memory database, latency percentiles, and resident
// memory read from /proc/self/status. Header-only, as every benchmark is its own executable.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace lumapost::bench {

// A migrated in-memory database with `script` run on it, opened under `clock`. A benchmark cannot
// run without its data, so a failure stops the process.
inline std::unique_ptr<Database> open_seeded_database(const char* script,
                                                      const Clock& clock = SystemClock::instance()) {
  auto made = open_database(":memory:", clock);
  if (!made || !(*(*made)->lock()).execute_script(script)) std::abort();
  return std::move(*made);
}

// The database seeded with `script` at the first call and kept for the process: each benchmark is
// its own executable with one seed, so later calls return that database whatever they pass.
inline Database& seeded_once(const char* script) {
  static const std::unique_ptr<Database> opened = open_seeded_database(script);
  return *opened;
}

inline double elapsed_ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Reports the samples' p50 and p95 as the counters "p50_ms" and "p95_ms".
inline void report_percentiles(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
}

// Times `call` once an iteration and reports the p50 and p95 of those times. Only the call is
// timed, not the check: the first result for which `holds` is false stops the benchmark with
// `failure` (a text, or a function of that result giving one) and reports nothing.
//
//   time_each_call(state, [&] { return list_page(db, query); },
//                  [](const auto& page) { return page && page->data.size() == 25; }, "list_page failed");
template <typename Call, typename Holds, typename Failure>
void time_each_call(benchmark::State& state, Call&& call, Holds&& holds, Failure&& failure) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto result = call();
    ms.push_back(elapsed_ms(start));
    if (!holds(result)) {
      if constexpr (std::is_invocable_v<Failure&, const decltype(result)&>) {
        state.SkipWithError(std::string(failure(result)).c_str());
      } else {
        state.SkipWithError(failure);
      }
      return;
    }
    benchmark::DoNotOptimize(result);
  }
  report_percentiles(state, std::move(ms));
}

// A "VmRSS" or "VmHWM" line of /proc/self/status in bytes, if present.
inline std::optional<std::int64_t> status_bytes(std::string_view key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':') {
      return std::stoll(line.substr(key.size() + 1)) * 1024;
    }
  }
  return std::nullopt;
}

// Resets the high-water mark VmHWM to the current resident size; false where the kernel refuses.
inline bool reset_peak_resident() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// The high-water mark since the last reset, in MiB (0 when unreadable).
inline double peak_resident_mib() {
  const auto peak = status_bytes("VmHWM");
  return peak ? static_cast<double>(*peak) / (1024.0 * 1024.0) : 0;
}

// The process's peak resident size since it started, in MiB; never reset.
inline double lifetime_peak_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The worst peak resident growth over repeated runs of one operation. Where the reset of the
// high-water mark is refused, the growth is taken against the resident size before the run,
// which can only overstate it; "peak_reset" says which.
class PeakGrowth {
 public:
  // Before the operation, outside the timed region.
  void start() {
    reset_ = reset_peak_resident() && reset_;
    before_ = status_bytes("VmRSS");
  }
  // After it; false when /proc/self/status lacks VmRSS or VmHWM.
  [[nodiscard]] bool finish() {
    const auto peak = status_bytes("VmHWM");
    if (!before_ || !peak) return false;
    worst_mib_ = std::max(worst_mib_, static_cast<double>(*peak - *before_) / (1024.0 * 1024.0));
    return true;
  }
  [[nodiscard]] double worst_mib() const { return worst_mib_; }
  void report(benchmark::State& state) const {
    state.counters["peak_rss_growth_MiB"] = worst_mib_;
    state.counters["peak_reset"] = reset_ ? 1 : 0;
  }

 private:
  std::optional<std::int64_t> before_;
  double worst_mib_ = 0;
  bool reset_ = true;
};

// Writes `bytes` of a non-zero pattern in 1 MiB pieces, so every byte is really read and written.
inline bool write_patterned_file(const std::filesystem::path& file, std::int64_t bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<char> piece(1024 * 1024);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + i % 26);
  for (std::int64_t written = 0; written < bytes; written += static_cast<std::int64_t>(piece.size())) {
    out.write(piece.data(), static_cast<std::streamsize>(std::min<std::int64_t>(piece.size(), bytes - written)));
  }
  return static_cast<bool>(out);
}

}  // namespace lumapost::bench
