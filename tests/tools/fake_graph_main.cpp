// fake_graph: a stand-in Graph API for whole-program tests (the browser tests run lumapost
// against it). It prints one line, "Fake Graph listening on https://127.0.0.1:PORT/ ca=PATH",
// and serves until SIGTERM or SIGINT, then removes its certificate folder.
//
// What it answers:
// - GET /VERSION/WABA/phone_numbers: every WABA lists the phone numbers 110000000001 to
//   110000000003, each with a display number and a verified name.
// - POST /VERSION/PHONE_NUMBER_ID/messages: accepted, with the id "wamid.fake-N" (N counts the
//   messages accepted since start), so a campaign can run to its end against it.
// - A bearer token that begins with "rejected" gets Graph's authentication error (code 190).
// - Anything else: 404 with an empty object.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <regex>
#include <string>

#include "fakes/fake_graph_server.h"

namespace {

using lumapost::testing::FakeGraphServer;
using lumapost::testing::FakeReply;
using lumapost::testing::LoggedRequest;

constexpr int kListedNumbers = 3;

std::string listed_numbers() {
  std::string data;
  for (int n = 1; n <= kListedNumbers; ++n) {
    if (!data.empty()) data += ',';
    const std::string digit = std::to_string(n);
    data += R"({"id":"11000000000)" + digit + R"(","display_phone_number":"+60 12-345 000)" + digit +
            R"(","verified_name":"Fake Business )" + digit + R"(","quality_rating":"GREEN"})";
  }
  return R"({"data":[)" + data + "]}";
}

FakeReply answer(const LoggedRequest& request) {
  static const std::regex phone_numbers(R"(^/v[0-9]+\.[0-9]+/[0-9]+/phone_numbers$)");
  if (request.header("authorization").starts_with("Bearer rejected")) return FakeGraphServer::graph_error(401, 190);
  if (request.method == "GET" && std::regex_match(request.path, phone_numbers)) {
    return FakeGraphServer::json(listed_numbers());
  }
  static const std::regex messages(R"(^/v[0-9]+\.[0-9]+/[0-9]+/messages$)");
  if (request.method == "POST" && std::regex_match(request.path, messages)) {
    static std::atomic<long> accepted{0};
    return FakeGraphServer::json(R"({"messaging_product":"whatsapp","messages":[{"id":"wamid.fake-)" +
                                 std::to_string(++accepted) + "\"}]}");
  }
  return FakeGraphServer::json("{}", 404);
}

}  // namespace

int main() {
  // Blocked before the server's threads start, so the signals reach sigwait below only.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  FakeGraphServer server;
  server.set_keep_bodies(false);
  server.reply_otherwise(answer);
  std::printf("Fake Graph listening on %s ca=%s\n", server.base_url().c_str(), server.ca_file().c_str());
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stop_signals, &signal);
  return 0;
}
