// A Meta transport pointed at a fake Graph server, with an in-memory credential store holding
// one account's credentials.
#pragma once

#include <gtest/gtest.h>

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
      : store_(std::make_shared<MemorySecureStore>()) {
    GraphEndpointForTesting endpoint{server_.base_url(), server_.ca_file(), std::chrono::milliseconds(2'000),
                                     request_timeout};
    auto built = build_meta_cloud_client_for_testing(store_, attachments_dir(), endpoint);
    if (!built) std::abort();
    transport_ = *built;
    EXPECT_TRUE(transport_->save_credentials(kAccount, {kWaba, kPhoneId, "v24.0", kToken}).has_value());
  }

  static std::filesystem::path attachments_dir() { return std::filesystem::temp_directory_path() / "lumapost-meta-none"; }
  static std::string path(const std::string& edge) { return std::string("/v24.0/") + edge; }

  FakeGraphServer server_;
  std::shared_ptr<MemorySecureStore> store_;
  std::shared_ptr<MetaCloudTransport> transport_;
};

}  // namespace lumapost::testing
