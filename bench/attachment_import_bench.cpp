// Importing a 100 MiB document as a reusable attachment: the copy time, and the peak resident
// growth (target: under 64 MiB, so the copy streams through its fixed buffer).
//
// Peak resident size is VmHWM from /proc/self/status, reset before each import by writing "5" to
// /proc/self/clear_refs; where that reset is refused, the growth is taken against the resident
// size before the import, which can only overstate it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/templates/attachment_import.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDocumentBytes = 100ll * 1024 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kLimitMiB = 64.0;

std::optional<std::int64_t> status_bytes(const std::string& key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
  }
  return std::nullopt;
}

bool reset_peak_resident() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// Written in 1 MiB pieces of a non-zero pattern, so every byte is really read and written.
bool write_document(const fs::path& file) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::vector<char> piece(1024 * 1024);
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>('a' + i % 26);
  for (std::int64_t written = 0; written < kDocumentBytes; written += static_cast<std::int64_t>(piece.size())) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  }
  return static_cast<bool>(out);
}

void BM_ImportHundredMebibyteDocument(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("lumapost-attachment-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path document = dir / "Report.pdf";
  auto database = lumapost::open_database(":memory:", lumapost::SystemClock::instance());
  if (!database || !write_document(document)) {
    state.SkipWithError("could not set up the database or the document");
    fs::remove_all(dir);
    return;
  }
  const std::optional<fs::path> folder = dir / "roaming" / "resources" / "attachments";

  double worst_growth_mib = 0;
  bool reset = true;
  for (auto _ : state) {
    state.PauseTiming();
    reset = reset_peak_resident() && reset;
    const auto before = status_bytes("VmRSS");
    state.ResumeTiming();
    auto imported = lumapost::templates::import_reusable_attachment_file(**database, lumapost::SystemClock::instance(),
                                                                         folder, document);
    state.PauseTiming();
    const auto peak = status_bytes("VmHWM");
    if (!imported) {
      state.SkipWithError(("the document was not imported: " + lumapost::format_app_error(imported.error())).c_str());
      break;
    }
    if (!before || !peak) {
      state.SkipWithError("/proc/self/status has no VmRSS or VmHWM");
      break;
    }
    worst_growth_mib = std::max(worst_growth_mib, static_cast<double>(*peak - *before) / kMiB);
    fs::remove_all(*folder / "templates");  // keep the disk use at one copy
    state.ResumeTiming();
  }
  fs::remove_all(dir);
  state.counters["peak_rss_growth_MiB"] = worst_growth_mib;
  state.counters["peak_reset"] = reset ? 1 : 0;
  state.SetBytesProcessed(kDocumentBytes * static_cast<std::int64_t>(state.iterations()));
  if (worst_growth_mib >= kLimitMiB) {
    state.SkipWithError(("peak resident growth " + std::to_string(worst_growth_mib) + " MiB reached the 64 MiB limit").c_str());
  }
}
BENCHMARK(BM_ImportHundredMebibyteDocument)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
