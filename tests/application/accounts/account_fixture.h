// The test application with a Meta transport pointed at a fake Graph server, and a scripted
// transport of kind "scripted".
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "application/accounts/account_lifecycle.h"
#include "application/accounts/account_registry.h"
#include "fakes/fake_graph_server.h"
#include "fakes/scripted_transport.h"
#include "infrastructure/meta_cloud/meta_cloud_transport.h"
#include "support/expected_matchers.h"
#include "support/test_app.h"

namespace lumapost::testing {

// Digit-only WABA and phone-number ids of a valid length, and a token that only the fake server
// sees. Tests check that this token never appears in the account JSON.
inline constexpr const char* kWaba = "102030405060";
inline constexpr const char* kPhoneId = "998877665544";
inline constexpr const char* kToken = "EAAGtestTOKENvalue1234567890secret";

class AccountsTest : public TestAppFixture {
 protected:
  // Points the meta_cloud transport at the fake Graph server through its CA file, with timeouts of
  // 2,000 and 20,000 ms. It also registers the shared scripted transport as kind "scripted", so
  // tests can replace either map entry.
  AccountsTest() {
    GraphEndpointForTesting endpoint{server_.base_url(), server_.ca_file(), std::chrono::milliseconds(2'000),
                                     std::chrono::milliseconds(20'000)};
    auto meta = build_meta_cloud_client_for_testing(store_, std::filesystem::temp_directory_path(), endpoint);
    EXPECT_TRUE(meta.has_value());
    state_.transports["meta_cloud"] = *meta;
    state_.transports["scripted"] = scripted_;
  }

  // Graph lists `phone_id` on the WABA, so connecting succeeds.
  void graph_lists(const std::string& phone_id) {
    // The reply is served at the v24.0 path, which is the Graph version stored in the account's
    // Meta settings.
    server_.reply(std::string("/v24.0/") + kWaba + "/phone_numbers",
                  FakeGraphServer::json(R"({"data":[{"id":")" + phone_id +
                                        R"(","verified_name":"Acme Shop","display_phone_number":"+60 12-345 6789"}]})"));
  }
  // The name's surrounding spaces are there so tests can check that registration trims it to "Shop
  // line".
  CreateMetaCloudAccountInput meta_input(std::string phone = kPhoneId) {
    return {"  Shop line ", kWaba, std::move(phone), kToken};
  }
  // A generic account of the scripted kind, in state `connection_state`.
  std::string scripted_account(const std::string& connection_state = "not_configured") {
    // Registers through the generic path, which leaves the account in "not_configured".
    auto made = register_messaging_account(state_, {"Line", "scripted"});
    EXPECT_TRUE(made.has_value());
    // Other states are forced with direct SQL, bypassing the lifecycle transitions. The value is
    // spliced into the statement, so it must be a plain state name.
    if (connection_state != "not_configured") exec("UPDATE messaging_accounts SET connection_state = '" +
                                                   connection_state + "' WHERE id = '" + made->id + "'");
    return made->id;
  }

  // The same object sits in state_.transports, so tests script its answers and read its recorded
  // calls through this pointer.
  std::shared_ptr<ScriptedTransport> scripted_ = std::make_shared<ScriptedTransport>();
  FakeGraphServer server_;
};

}  // namespace lumapost::testing
