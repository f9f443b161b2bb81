// A Meta transport pointed at a fake Graph server, with an in-memory credential store holding
// one account's credentials.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "fakes/fake_graph_server.h"
#include "fakes/memory_secure_store.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "support/expected_matchers.h"

namespace lumapost::testing {

inline constexpr const char* kAccount = "0190a1b2-c3d4-7e5f-8a9b-0c1d2e3f4a5b";
inline constexpr const char* kWaba = "102030405060";
inline constexpr const char* kPhoneId = "998877665544";
inline constexpr const char* kToken = "EAAGtestTOKENvalue1234567890secret";

class MetaTransportTest : public ::testing::Test {
 protected:
  explicit MetaTransportTest(std::chrono::milliseconds request_timeout = std::chrono::milliseconds(20'000))
      : store_(std::make_shared<MemorySecureStore>()), folder_(std::filesystem::path(server_.ca_file()).parent_path() / "attachments") {
    std::filesystem::create_directories(folder_);
    GraphEndpointForTesting endpoint{server_.base_url(), server_.ca_file(), std::chrono::milliseconds(2'000),
                                     request_timeout};
    auto built = build_meta_cloud_client_for_testing(store_, folder_, endpoint);
    if (!built) std::abort();
    transport_ = *built;
    EXPECT_TRUE(transport_->save_credentials(kAccount, {kWaba, kPhoneId, "v24.0", kToken}).has_value());
  }

  std::filesystem::path attachments_dir() const { return folder_; }

  // A managed attachment whose file (zeros, sparse) exists at `relative` with `size` bytes.
  MessagingAttachment attachment(std::string kind, std::string mime, std::string name, std::int64_t size,
                                 std::string relative = "file.bin") {
    auto file = folder_ / relative;
    std::filesystem::create_directories(file.parent_path());
    { std::ofstream(file, std::ios::binary); }
    std::filesystem::resize_file(file, static_cast<std::uintmax_t>(size));
    return MessagingAttachment{"att-1", std::move(kind), std::move(name), std::move(mime), std::move(relative), size};
  }

  // The exact bytes of a golden request body.
  static std::string golden(const std::string& name) {
    std::ifstream in(std::string(LUMAPOST_SOURCE_DIR) + "/tests/golden/meta/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::string path(const std::string& edge) { return std::string("/v24.0/") + edge; }

  FakeGraphServer server_;
  std::shared_ptr<MemorySecureStore> store_;
  std::filesystem::path folder_;  // inside the server's temporary folder, removed with it
  std::shared_ptr<MetaCloudTransport> transport_;
};

}  // namespace lumapost::testing
