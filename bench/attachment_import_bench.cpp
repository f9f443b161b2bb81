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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "application/templates/attachment_import.h"
#include "bench/support/bench_support.h"
#include "domain/clock.h"
#include "infrastructure/database/database.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDocumentBytes = 100ll * 1024 * 1024;
constexpr double kLimitMiB = 64.0;

void BM_ImportHundredMebibyteDocument(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("lumapost-attachment-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path document = dir / "Report.pdf";
  auto database = lumapost::open_database(":memory:", lumapost::SystemClock::instance());
  if (!database || !lumapost::bench::write_patterned_file(document, kDocumentBytes)) {
    state.SkipWithError("could not set up the database or the document");
    fs::remove_all(dir);
    return;
  }
  const std::optional<fs::path> folder = dir / "roaming" / "resources" / "attachments";

  lumapost::bench::PeakGrowth growth;
  for (auto _ : state) {
    state.PauseTiming();
    growth.start();
    state.ResumeTiming();
    auto imported = lumapost::templates::import_reusable_attachment_file(**database, lumapost::SystemClock::instance(),
                                                                         folder, document);
    state.PauseTiming();
    if (!imported) {
      state.SkipWithError(("the document was not imported: " + lumapost::format_app_error(imported.error())).c_str());
      break;
    }
    if (!growth.finish()) {
      state.SkipWithError("/proc/self/status has no VmRSS or VmHWM");
      break;
    }
    fs::remove_all(*folder / "templates");  // keep the disk use at one copy
    state.ResumeTiming();
  }
  fs::remove_all(dir);
  growth.report(state);
  state.SetBytesProcessed(kDocumentBytes * static_cast<std::int64_t>(state.iterations()));
  if (growth.worst_mib() >= kLimitMiB) {
    state.SkipWithError(
        ("peak resident growth " + std::to_string(growth.worst_mib()) + " MiB reached the 64 MiB limit").c_str());
  }
}
BENCHMARK(BM_ImportHundredMebibyteDocument)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
