// The headless channel in process, with small limits: what it refuses on the headers, how it
// reads bodies, and that slow or idle clients cannot take its threads away.
#include "app/headless/headless_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "application/app_state.h"
#include "app/shell/shell_config.h"
#include "commands/invoke.h"
#include "fakes/fake_clock.h"
#include "platform/browser_downloads.h"

namespace lumapost {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A fixed bearer token the fixture gives the server; requests built by head, post and with_token
// carry it.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The fixture's state has no database, so a call that reaches database_health answers this.
constexpr const char* kNoDatabase =
    R"({"code":"INTERNAL_ERROR","messageKey":"errors.internal","retryable":false,"detailSafe":"database is not open"})";

// A client socket speaking raw bytes, for requests a well-behaved client would not send.
class RawClient {
 public:
  // Opens a blocking TCP socket to the loopback port at once; connected_ records whether connect
  // succeeded, and the socket is closed on destruction either way.
  explicit RawClient(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~RawClient() { ::close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool connected() const { return connected_; }
  // MSG_NOSIGNAL makes a write to a connection the server has closed return an error instead of
  // raising SIGPIPE, so the trickling loop can keep sending to dropped clients.
  bool send(std::string_view bytes) { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) >= 0; }
  // Everything the server sends until it closes or `limit` passes.
  std::string receive_until_closed(std::chrono::milliseconds limit) {
    std::string out;
    const auto deadline = SteadyClock::now() + limit;
    // Polls in 20 ms steps so the deadline is checked often; a recv of 0 (orderly close) or an
    // error marks the socket closed and ends the wait, while reaching the deadline leaves closed_
    // false.
    while (SteadyClock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
      if (n <= 0) {
        closed_ = true;
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  bool closed() const { return closed_; }
  // Exposed so server_end_of can find the matching server socket.
  int fd() const { return fd_; }

 private:
  int fd_;
  bool connected_ = false;
  bool closed_ = false;
};

class HeadlessChannel : public ::testing::Test {
 protected:
  // Builds the runner and server over a state with a fake clock and no database, binds port 0 so
  // the system picks a free port, serves on its own thread, then spins until is_running is true so
  // no test connects before the loop starts. A failed bind returns from start through ASSERT_TRUE
  // and fails the test.
  void start(HeadlessLimits limits, BrowserDownloads* downloads = nullptr) {
    state_.clock = std::make_shared<testing::FakeClock>();
    runner_ = std::make_unique<CommandRunner>(CommandEnv{&state_, nullptr, nullptr, false});
    server_ = std::make_unique<HeadlessServer>(*runner_, kToken, limits, downloads);
    auto port = server_->bind(0);
    ASSERT_TRUE(port);
    port_ = *port;
    serving_ = std::thread([this] { server_->serve(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
  }
  // stop must come before the join so the join does not wait on a serve loop still running; the
  // server is released before the runner it was built on.
  void TearDown() override {
    if (server_) server_->stop();
    if (serving_.joinable()) serving_.join();
    server_.reset();
    runner_.reset();
  }

  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // Builds a request head with Host, the bearer token and any extra header lines, each ending in
  // CRLF, then the blank line that ends the headers; any body is appended by the caller.
  std::string head(std::string_view request_line, std::string_view extra = "") const {
    return std::string(request_line) + "\r\nHost: " + host() + "\r\nAuthorization: Bearer " + kToken + "\r\n" +
           std::string(extra) + "\r\n";
  }
  // All posts go to database_health, which with no database open answers 422 with kNoDatabase once
  // a body is accepted; the 10 s read timeout bounds a stalled reply.
  httplib::Result post(const std::string& body, const std::string& content_type = "application/json") {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    return client.Post("/invoke/database_health", {{"Authorization", std::string("Bearer ") + kToken}}, body,
                       content_type.c_str());
  }

  AppState state_;
  std::unique_ptr<CommandRunner> runner_;
  std::unique_ptr<HeadlessServer> server_;
  std::thread serving_;
  int port_ = 0;
};

TEST_F(HeadlessChannel, RefusesAnOversizedBodyOnItsHeadersWithAJsonString) {
  HeadlessLimits limits;
  limits.body_bytes = 1024;
  start(limits);
  // The refusal body is itself a JSON string, quotes included.
  const std::string refusal = R"("the request body is larger than the limit of 1024 bytes")";
  {
    // Only the headers are sent: the answer comes without the body ever being read.
    RawClient client(port_);
    // A declared length of 1000000000 is far past 1024, so the 413 can only come from the headers,
    // and the server then closes the connection.
    ASSERT_TRUE(client.send(head("POST /invoke/database_health HTTP/1.1", "Content-Length: 1000000000\r\n")));
    const std::string reply = client.receive_until_closed(5s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply;
    // The blank line after the headers is followed directly by the refusal, so nothing else is in
    // the body.
    EXPECT_TRUE(reply.ends_with("\r\n\r\n" + refusal)) << reply;
    EXPECT_TRUE(client.closed());
  }
  {
    // Without the token the token is what is refused, still before the body.
    RawClient client(port_);
    ASSERT_TRUE(client.send("POST /invoke/database_health HTTP/1.1\r\nHost: " + host() +
                            "\r\nContent-Length: 1000000000\r\n\r\n"));
    EXPECT_TRUE(client.receive_until_closed(5s).starts_with("HTTP/1.1 401")) << "token first";
  }
  {
    // A chunked body declares no length: it is cut off at the limit.
    RawClient client(port_);
    std::string chunks = head("POST /invoke/database_health HTTP/1.1", "Transfer-Encoding: chunked\r\n");
    // Three chunks of 0x200 = 512 bytes each make 1536 bytes, past the 1024 limit.
    for (int i = 0; i < 3; ++i) chunks += "200\r\n" + std::string(512, ' ') + "\r\n";
    ASSERT_TRUE(client.send(chunks + "0\r\n\r\n"));
    const std::string reply = client.receive_until_closed(5s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply;
    EXPECT_TRUE(reply.ends_with(refusal)) << reply;
  }
  // A body of exactly the limit is read and reaches the command.
  const std::string fits = "{\"x\":\"" + std::string(1024 - 8, 'a') + "\"}";
  ASSERT_EQ(fits.size(), 1024u);
  auto at_limit = post(fits);
  ASSERT_TRUE(at_limit);
  // 422 with kNoDatabase shows the body was read and parsed and the command ran; one more space,
  // 1025 bytes, is refused with 413 and a JSON content type.
  EXPECT_EQ(at_limit->status, 422);
  EXPECT_EQ(at_limit->body, kNoDatabase);
  auto over = post(fits + " ");
  ASSERT_TRUE(over);
  EXPECT_EQ(over->status, 413);
  EXPECT_EQ(over->body, refusal);
  EXPECT_EQ(over->get_header_value("Content-Type"), "application/json");
}

TEST_F(HeadlessChannel, ReadsEveryBodyAsJsonWhateverItsContentType) {
  start({});
  // The answer, with status 400, for a body that does not parse as JSON.
  const std::string bytes_refusal =
      R"("invalid args for command `database_health`: command database_health expected an argument object but the IPC call used a bytes payload")";
  const std::string large_object = "{\"x\":\"" + std::string(9000, 'a') + "\"}";
  struct Case {
    std::string content_type;
    std::string body;
    int status;
    std::string reply;
  };
  // JSON bodies reach the command whatever the type, including none, text/plain, or multipart with
  // or without a boundary, while real form-encoded or multipart-encoded bodies get 400 with
  // bytes_refusal. The 9000-byte object under a form type still reaches the command as JSON.
  const Case cases[] = {
      {"application/json", "{}", 422, kNoDatabase},
      {"", "{}", 422, kNoDatabase},
      {"text/plain", "{}", 422, kNoDatabase},
      {"application/x-www-form-urlencoded", large_object, 422, kNoDatabase},
      {"application/x-www-form-urlencoded", "a=1&b=2", 400, bytes_refusal},
      {"multipart/form-data; boundary=XX", "{}", 422, kNoDatabase},
      {"multipart/form-data", "{}", 422, kNoDatabase},
      {"multipart/form-data; boundary=XX", "--XX\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n{}\r\n--XX--\r\n",
       400, bytes_refusal},
  };
  for (const auto& c : cases) {
    // The trace keeps the first 20 characters of the body, enough to tell the rows apart.
    SCOPED_TRACE(c.content_type + " " + c.body.substr(0, 20));
    auto reply = post(c.body, c.content_type);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->body, c.reply);
  }
}

TEST_F(HeadlessChannel, DropsSlowAndIdleClientsWithinItsLimitsAndKeepsServing) {
  HeadlessLimits limits;
  // Four threads, 300 ms for a first request or between kept-alive requests, and 1000 ms to read a
  // whole request.
  limits.connections.threads = 4;
  limits.connections.first_request_wait = 300ms;
  limits.connections.keep_alive_idle = 300ms;
  limits.connections.request_read = 1000ms;
  start(limits);
  // Twice as many stalled clients as threads: idle ones, and ones trickling a header or a body.
  std::vector<std::unique_ptr<RawClient>> idle, trickling;
  // Idle clients connect and never send, so only a wait limit can drop them.
  for (int i = 0; i < 4; ++i) idle.push_back(std::make_unique<RawClient>(port_));
  for (int i = 0; i < 4; ++i) {
    trickling.push_back(std::make_unique<RawClient>(port_));
    // Even-numbered clients send a request line and Host header without the blank line, so the
    // headers never end; odd ones send complete headers declaring 100000 bytes of body that never
    // all arrive.
    const bool body = i % 2 == 1;
    trickling.back()->send(body ? head("POST /invoke/database_health HTTP/1.1", "Content-Length: 100000\r\n")
                                : "POST /invoke/database_health HTTP/1.1\r\nHost: " + host() + "\r\n");
  }
  std::atomic<bool> stop = false;
  // Sends one space to every trickling client every 100 ms, so each keeps making progress and only
  // the 1000 ms request_read limit, not an idle wait, can drop it.
  std::thread trickle([&] {
    while (!stop) {
      for (auto& client : trickling) client->send(" ");
      std::this_thread::sleep_for(100ms);
    }
  });

  // Legitimate calls and the page are answered all along, each within a bound of the limits.
  for (int i = 0; i < 3; ++i) {
    const auto begun = SteadyClock::now();
    auto reply = post("{}");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 422);
    httplib::Client client("127.0.0.1", port_);
    auto page = client.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // Each round of a call and a page load must finish in under 3 s even while eight stalled
    // clients outnumber the 4 threads.
    EXPECT_LT(SteadyClock::now() - begun, 3s) << "call " << i;
  }
  // Every stalled client has been dropped once its limit passed, the trickling ones included.
  for (auto& client : trickling) {
    // 3 s per client covers the 1000 ms read limit with margin; the trickle thread is still
    // running, so these are dropped while still sending.
    client->receive_until_closed(3s);
    EXPECT_TRUE(client->closed());
  }
  // The trickle stops only once the trickling clients are checked; the idle ones, long past their
  // 300 ms wait, need only 1 s more.
  stop = true;
  trickle.join();
  for (auto& client : idle) {
    client->receive_until_closed(1s);
    EXPECT_TRUE(client->closed());
  }
}

// The server's end of the connection whose client end is `client_fd`, among this process's sockets.
int server_end_of(int client_fd) {
  // The client socket's local port identifies the connection; a socket in this process whose peer
  // has that port is the other end.
  sockaddr_in client_address{};
  socklen_t length = sizeof(client_address);
  ::getsockname(client_fd, reinterpret_cast<sockaddr*>(&client_address), &length);
  DIR* fds = ::opendir("/proc/self/fd");
  int found = -1;
  // Every open descriptor is tried; those that are not connected sockets fail getpeername and are
  // skipped, as is the client socket itself.
  while (dirent* entry = fds ? ::readdir(fds) : nullptr) {
    const int fd = std::atoi(entry->d_name);
    sockaddr_in peer{};
    socklen_t peer_length = sizeof(peer);
    if (fd == client_fd || ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) continue;
    if (peer.sin_family == AF_INET && peer.sin_port == client_address.sin_port) found = fd;
  }
  if (fds) ::closedir(fds);
  // -1 when no such socket exists yet, as before the server has accepted the connection.
  return found;
}

// Polls for the server's accepted socket for up to 2 s, then reads TCP_NODELAY on it; non-zero
// means Nagle's algorithm is off, so small replies are not held back waiting for an
// acknowledgement.
TEST_F(HeadlessChannel, SendsRepliesWithoutWaitingForThePeersAcknowledgement) {
  start({});
  RawClient client(port_);
  ASSERT_TRUE(client.send(head("POST /invoke/database_health HTTP/1.1", "Content-Length: 2\r\n") + "{}"));
  const auto deadline = SteadyClock::now() + 2s;
  int server_fd = -1;
  while (server_fd < 0 && SteadyClock::now() < deadline) server_fd = server_end_of(client.fd());
  ASSERT_GE(server_fd, 0);
  int nodelay = 0;
  socklen_t length = sizeof(nodelay);
  ASSERT_EQ(::getsockopt(server_fd, IPPROTO_TCP, TCP_NODELAY, &nodelay, &length), 0);
  EXPECT_NE(nodelay, 0);
}

// The page carries the shell's own Content-Security-Policy with frame-ancestors 'none' appended,
// X-Frame-Options DENY, which together forbid framing, and nosniff.
TEST_F(HeadlessChannel, ServesThePageWithTheWindowsPolicyAndRefusesFraming) {
  start({});
  httplib::Client client("127.0.0.1", port_);
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"),
            std::string(shell_config::kContentSecurityPolicy) + "; frame-ancestors 'none'");
  EXPECT_EQ(page->get_header_value("X-Frame-Options"), "DENY");
  EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
}

class HeadlessDownloads : public HeadlessChannel {
 protected:
  HeadlessDownloads() {
    // Creates the downloads store under a per-process folder with the fixture's fake clock and
    // 60'000, which a later clock advance of the same amount expires; on failure downloads_ stays
    // null, which each test asserts first.
    auto made = BrowserDownloads::create(parent_, clock_, 60'000);
    EXPECT_TRUE(made);
    if (made) downloads_ = std::move(*made);
  }
  // TearDown has stopped the server by now, so the downloads go after what served them.
  ~HeadlessDownloads() override {
    downloads_.reset();
    std::filesystem::remove_all(parent_);
  }
  // A download waiting with `text`; answers its id.
  std::string waiting(const std::string& text) {
    // prepare reserves an id and a path for the named file; the test writes the content itself,
    // truncating and in binary so the bytes stay as given.
    auto prepared = downloads_->prepare("contacts.csv");
    EXPECT_TRUE(prepared);
    std::ofstream(prepared->path, std::ios::binary | std::ios::trunc) << text;
    return prepared->id;
  }
  httplib::Result get(const std::string& path, httplib::Headers headers) {
    httplib::Client client("127.0.0.1", port_);
    return client.Get(path, headers);
  }
  static httplib::Headers with_token(const std::string& token = kToken) {
    return {{"Authorization", "Bearer " + token}};
  }

  // The process id in the name keeps concurrent test runs from sharing a folder.
  const std::filesystem::path parent_ =
      std::filesystem::temp_directory_path() / ("lumapost-headless-downloads-" + std::to_string(::getpid()));
  testing::FakeClock clock_;
  std::unique_ptr<BrowserDownloads> downloads_;
};

TEST_F(HeadlessDownloads, ServesAFileOnceToTheTokenAsAnAttachment) {
  ASSERT_TRUE(downloads_);
  start({}, downloads_.get());
  // The leading byte order mark and 200000 extra bytes check that the file is sent whole and byte
  // for byte.
  const std::string body = "\xEF\xBB\xBF\"first_name\"\n\"Aisyah\"\n" + std::string(200'000, 'x');
  const std::string id = waiting(body);
  const std::string path = "/downloads/" + id;

  // Refusals use nothing up: without the token, with a wrong one, from another origin, as HEAD.
  struct Refusal {
    const char* name;
    httplib::Headers headers;
    int status;
  };
  // A token in the query string counts as none, and the wrong token is 64 'f' characters; the
  // origin check comes after the token, since that row carries the right one.
  const Refusal refusals[] = {
      {"no token", {}, 401},
      {"wrong token", with_token(std::string(64, 'f')), 401},
      {"token as a query", {}, 401},
      {"other origin", {{"Authorization", std::string("Bearer ") + kToken}, {"Origin", "http://evil.example"}}, 403},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    auto reply = get(std::string(r.name) == "token as a query" ? path + "?token=" + kToken : path, r.headers);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, r.status);
    // Checks only that the file's content does not appear in a refusal body.
    EXPECT_EQ(reply->body.find("Aisyah"), std::string::npos);
  }
  {
    httplib::Client client("127.0.0.1", port_);
    // HEAD is answered 405 and does not consume the download either.
    auto head = client.Head(path, with_token());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
  }

  // The first authorised GET returns the whole file as a CSV attachment named as prepared, marked
  // not to be stored, and removes it from the folder.
  auto served = get(path, with_token());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, body);
  EXPECT_EQ(served->get_header_value("Content-Disposition"), "attachment; filename=\"contacts.csv\"");
  EXPECT_EQ(served->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_EQ(served->get_header_value("Cache-Control"), "no-store");
  EXPECT_TRUE(std::filesystem::is_empty(downloads_->folder())) << "nothing stays on disk once served";

  // A second request for the same id finds nothing, so an id works once.
  auto again = get(path, with_token());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 404) << "served once";
}

TEST_F(HeadlessDownloads, RefusesExpiredIdsAndAddressesThatNameAPath) {
  ASSERT_TRUE(downloads_);
  start({}, downloads_.get());
  // The first download expires when the fake clock moves 60'000, the amount given at creation,
  // while the one prepared afterwards stays valid.
  const std::string expired = waiting("old");
  clock_.advance(60'000);
  const std::string kept = waiting("kept");
  // A file the request could name if it were ever joined to a path.
  std::ofstream(downloads_->folder() / "secret.csv") << "secret";
  // Each address must fail: an expired id, a file name that is no id, a path with .., a trailing
  // segment, an encoded ../, the kept id's first 31 characters followed by G, and no id at all.
  const std::string names[] = {
      "/downloads/" + expired,
      "/downloads/secret.csv",
      "/downloads/../downloads/" + kept.substr(0, 31),
      "/downloads/" + kept + "/x",
      "/downloads/%2e%2e%2f" + kept,
      "/downloads/" + kept.substr(0, 31) + "G",
      "/downloads/",
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    auto without = get(name, {});
    ASSERT_TRUE(without);
    EXPECT_EQ(without->status, 401) << "the token comes first";
    auto reply = get(name, with_token());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 404);
    // Every refusal has an empty body, whatever the reason.
    EXPECT_TRUE(reply->body.empty()) << reply->body;
  }
  // The kept download is still served after all those refusals, so none of them consumed it.
  auto served = get("/downloads/" + kept, with_token());
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);
  EXPECT_EQ(served->body, "kept");
}

// The download is prepared in the store but the server is started without it, so its id is unknown
// to the server.
TEST_F(HeadlessDownloads, AnswersNotFoundWhenTheRunHasNoDownloads) {
  ASSERT_TRUE(downloads_);
  const std::string id = waiting("elsewhere");
  start({});
  auto reply = get("/downloads/" + id, with_token());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 404);
}

}  // namespace
}  // namespace lumapost
