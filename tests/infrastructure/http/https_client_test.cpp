// The client's kept-alive connections against the fake Graph server: a run of requests shares one
// connection, threads sending at once each hold their own, and a connection that timed out is
// never taken again.
#include "infrastructure/http/https_client.h"

#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_graph_server.h"
#include "fakes/test_certificate.h"
#include "support/loopback_listener.h"

namespace lumapost::testing {
namespace {

using namespace std::chrono_literals;

class HttpsClientConnections : public ::testing::Test {
 protected:
  HttpsClientConnections() {
    server_.reply_with("/echo", [](const LoggedRequest& request) { return FakeGraphServer::json(request.body); });
    HttpsClientSettings settings;
    settings.connect_timeout = 2'000ms;
    settings.request_timeout = 300ms;
    settings.ca_file_for_testing = server_.ca_file();
    auto made = HttpsClient::create(std::move(settings));
    if (!made) std::abort();
    client_ = *made;
  }

  HttpRequest post(const std::string& path, std::string body) const {
    return HttpRequest{HttpMethod::kPost, server_.base_url() + path.substr(1), {}, TextBody{"application/json", body}};
  }
  HttpRequest get(const std::string& path) const { return HttpRequest{HttpMethod::kGet, server_.base_url() + path.substr(1), {}, NoBody{}}; }

  FakeGraphServer server_;
  std::shared_ptr<HttpsClient> client_;
};

TEST_F(HttpsClientConnections, ARunOfRequestsSharesOneConnection) {
  server_.reply("/probe", FakeGraphServer::json(R"({"id":"1"})"));
  for (int i = 0; i < 30; ++i) {
    SCOPED_TRACE(i);
    auto answer = i % 2 == 0 ? client_->send(post("/echo", "body " + std::to_string(i))) : client_->send(get("/probe"));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, i % 2 == 0 ? "body " + std::to_string(i) : R"({"id":"1"})");
  }
  EXPECT_EQ(server_.request_count(), 30u);
  EXPECT_EQ(server_.connection_count(), 1u);
}

TEST_F(HttpsClientConnections, ThreadsSendingAtOnceEachHoldTheirOwnConnection) {
  // A short delay keeps the threads' requests overlapping.
  server_.reply_with("/echo", [](const LoggedRequest& request) {
    FakeReply reply = FakeGraphServer::json(request.body);
    reply.delay = 2ms;
    return reply;
  });
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::vector<std::string>> answers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto answer = client_->send(post("/echo", std::to_string(t) + ":" + std::to_string(i)));
        answers[t].push_back(answer ? answer->body : "failed");
      }
    });
  }
  for (auto& thread : threads) thread.join();

  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(answers[t][i], std::to_string(t) + ":" + std::to_string(i));
  }
  std::set<std::string> bodies;
  for (const auto& request : server_.requests()) bodies.insert(request.body);
  EXPECT_EQ(bodies.size(), static_cast<std::size_t>(kThreads * kEach)) << "a body was sent twice or lost";
  EXPECT_GE(server_.connection_count(), 1u);
  EXPECT_LE(server_.connection_count(), static_cast<std::size_t>(kThreads));
}

TEST_F(HttpsClientConnections, ARequestOnAKeptAliveConnectionStillHasItsTimeLimit) {
  ASSERT_TRUE(client_->send(post("/echo", "first")).has_value());
  FakeReply late = FakeGraphServer::json(R"({"id":"late"})");
  late.delay = 2'000ms;
  server_.reply("/late", late);
  FakeReply stall = FakeGraphServer::json("");
  stall.mode = FakeReply::Mode::kStallBeforeHeaders;
  server_.reply("/stall", stall);

  for (const char* path : {"/late", "/stall"}) {
    SCOPED_TRACE(path);
    const auto started = std::chrono::steady_clock::now();
    auto answer = client_->send(get(path));
    ASSERT_FALSE(answer.has_value());
    EXPECT_EQ(answer.error(), HttpFailure::kTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1'500ms);
  }

  // The connections that timed out were dropped: the next request opens a fresh one.
  auto answer = client_->send(post("/echo", "after"));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->body, "after");
  EXPECT_EQ(server_.connection_count(), 3u);
}

TEST_F(HttpsClientConnections, ADelayWithinTheLimitIsWaitedFor) {
  FakeReply slow = FakeGraphServer::json(R"({"id":"slow"})");
  slow.delay = 100ms;
  server_.reply("/slow", slow);
  const auto started = std::chrono::steady_clock::now();
  auto answer = client_->send(get("/slow"));
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->body, R"({"id":"slow"})");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 100ms);
}

// A TLS peer on 127.0.0.1 that keeps its first connection alive for one answered request, then
// reads the second request and closes without a byte of answer, as a server that fails after
// taking a request does. Later connections are answered normally, so a client that quietly sent
// the request again would see it succeed.
class ClosingPeer {
 public:
  ClosingPeer() : context_(SSL_CTX_new(TLS_server_method())) {
    // The peer writes its answers and close_notify with plain write(): once the client has
    // dropped the connection, that write would end the whole test binary with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX_use_certificate_chain_file(context_, certificate_.cert_file().c_str());
    SSL_CTX_use_PrivateKey_file(context_, certificate_.key_file().c_str(), SSL_FILETYPE_PEM);
    listener_ = listen_on_loopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~ClosingPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    SSL_CTX_free(context_);
  }
  ClosingPeer(const ClosingPeer&) = delete;
  ClosingPeer& operator=(const ClosingPeer&) = delete;

  std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/messages"; }
  std::string ca_file() const { return certificate_.ca_file(); }
  int requests() const { return requests_.load(); }

 private:
  void serve() {
    for (int connection = 0;; ++connection) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      SSL* ssl = SSL_new(context_);
      SSL_set_fd(ssl, fd);
      if (SSL_accept(ssl) == 1) {
        for (int on_this = 0; read_request(ssl); ++on_this) {
          ++requests_;
          if (connection == 0 && on_this == 1) break;  // the kept-alive connection fails here
          static constexpr char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}";
          SSL_write(ssl, kAnswer, static_cast<int>(sizeof kAnswer - 1));
        }
        SSL_shutdown(ssl);
      }
      SSL_free(ssl);
      ::close(fd);
    }
  }

  // One request with its Content-Length body; false when the connection ends first.
  static bool read_request(SSL* ssl) {
    std::string data;
    char buffer[4096];
    std::size_t body_at = std::string::npos;
    std::size_t length = 0;
    for (;;) {
      if (body_at == std::string::npos && (body_at = data.find("\r\n\r\n")) != std::string::npos) {
        body_at += 4;
        const auto header = data.find("Content-Length: ");
        if (header != std::string::npos) length = std::stoul(data.substr(header + 16));
      }
      if (body_at != std::string::npos && data.size() >= body_at + length) return true;
      const int n = SSL_read(ssl, buffer, sizeof buffer);
      if (n <= 0) return false;
      data.append(buffer, static_cast<std::size_t>(n));
    }
  }

  TestCertificate certificate_;
  SSL_CTX* context_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::thread thread_;
};

TEST(HttpsClientResend, ABodyIsNotSentAgainWhenAKeptAliveConnectionClosesUnanswered) {
  ClosingPeer peer;
  HttpsClientSettings settings;
  settings.request_timeout = 2'000ms;
  settings.ca_file_for_testing = peer.ca_file();
  auto client = HttpsClient::create(std::move(settings));
  ASSERT_TRUE(client.has_value());
  const HttpRequest message{HttpMethod::kPost, peer.url(), {}, TextBody{"application/json", R"({"to":"+60111"})"}};

  ASSERT_TRUE((*client)->send(message).has_value());
  auto second = (*client)->send(message);

  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), HttpFailure::kSendFailed);
  EXPECT_EQ(peer.requests(), 2) << "the unanswered request was sent again";
  // The client is still usable: the next request opens a fresh connection.
  EXPECT_TRUE((*client)->send(message).has_value());
  EXPECT_EQ(peer.requests(), 3);
}

}  // namespace
}  // namespace lumapost::testing
