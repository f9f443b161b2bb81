// Peak memory of sending a 100 MiB document message through the Meta transport to the fake Graph
// server (target: peak resident growth well under 64 MiB, so the upload is streamed from disk).
//
// The fake server runs in this process; with bodies not kept it only counts the bytes it
// receives, so the growth measured here is the client's (plus the fake's small read buffers).
// Peak resident size is VmHWM from /proc/self/status, reset before each send by writing "5" to
// /proc/self/clear_refs. Where that reset is refused, the growth is taken against the resident
// size before the send, which can only overstate it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "fakes/fake_graph_server.h"
#include "fakes/memory_secure_store.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"

namespace {

using lumapost::testing::FakeGraphServer;

constexpr std::int64_t kDocumentBytes = 100ll * 1024 * 1024;
constexpr double kLimitMiB = 64.0;
constexpr const char* kAccount = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
constexpr const char* kPhoneId = "998877665544";

void BM_SendHundredMebibyteDocument(benchmark::State& state) {
  char scratch[] = "/tmp/lumapost-media-bench-XXXXXX";
  if (mkdtemp(scratch) == nullptr) {
    state.SkipWithError("could not make a scratch folder");
    return;
  }
  const std::filesystem::path folder = std::filesystem::path(scratch) / "attachments";
  std::filesystem::create_directories(folder);
  struct Cleanup {
    std::filesystem::path root;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    }
  } cleanup{scratch};
  if (!lumapost::bench::write_patterned_file(folder / "report.pdf", kDocumentBytes)) {
    state.SkipWithError("could not write the 100 MiB document");
    return;
  }

  FakeGraphServer server;
  server.set_keep_bodies(false);
  server.reply(std::string("/v24.0/") + kPhoneId + "/media", FakeGraphServer::json(R"({"id":"media-77"})"));
  server.reply(std::string("/v24.0/") + kPhoneId + "/messages",
               FakeGraphServer::json(R"({"messages":[{"id":"wamid.1"}]})"));
  auto store = std::make_shared<lumapost::testing::MemorySecureStore>();
  lumapost::GraphEndpointForTesting endpoint{server.base_url(), server.ca_file(), std::chrono::milliseconds(5'000),
                                             std::chrono::milliseconds(60'000)};
  auto built = lumapost::build_meta_cloud_client_for_testing(store, folder, endpoint);
  if (!built) {
    state.SkipWithError("could not build the Meta transport");
    return;
  }
  auto transport = *built;
  if (!transport->save_credentials(kAccount, {"102030405060", kPhoneId, "v24.0", "EAAGbenchTOKEN1234567890secret"})) {
    state.SkipWithError("could not save the credentials");
    return;
  }
  const lumapost::OutboundMediaMessage message{
      kAccount, "+60123456789", "Quarterly report",
      lumapost::MessagingAttachment{"att-1", "document", "Report.pdf", "application/pdf", "report.pdf", kDocumentBytes},
      "bench"};

  lumapost::bench::PeakGrowth growth;
  for (auto _ : state) {
    state.PauseTiming();
    growth.start();
    state.ResumeTiming();
    auto sent = transport->send_media(message);
    state.PauseTiming();
    if (!sent) {
      state.SkipWithError(("the document was not sent: " + lumapost::format_app_error(sent.error())).c_str());
      break;
    }
    if (!growth.finish()) {
      state.SkipWithError("/proc/self/status has no VmRSS or VmHWM");
      break;
    }
    state.ResumeTiming();
  }

  std::int64_t uploaded = 0;
  for (const auto& request : server.requests()) {
    if (request.path == std::string("/v24.0/") + kPhoneId + "/media") uploaded += static_cast<std::int64_t>(request.body_size);
  }
  growth.report(state);
  state.SetBytesProcessed(uploaded);
  if (uploaded < kDocumentBytes * static_cast<std::int64_t>(state.iterations())) {
    state.SkipWithError("the fake server received less than the whole document");
  } else if (growth.worst_mib() >= kLimitMiB) {
    state.SkipWithError(
        ("peak resident growth " + std::to_string(growth.worst_mib()) + " MiB reached the 64 MiB limit").c_str());
  }
}
BENCHMARK(BM_SendHundredMebibyteDocument)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
