// FakeGraphServer: a stand-in for Meta's Graph API on 127.0.0.1 over HTTPS, with a certificate
// made at test time. Answers are scripted per path (success bodies, Graph errors, HTTP errors,
// redirects, oversized, slow and stalled bodies, malformed JSON); every request is logged with
// its raw target, headers and body bytes so tests can compare bodies with golden files.
// Connections are kept alive for as many requests as a client sends on them, and counted.
//
// Thread-safety: scripting and reading the log are safe while requests are being served.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/test_certificate.h"

namespace httplib {
class SSLServer;
}

namespace lumapost::testing {

struct FakeReply {
  enum class Mode {
    kFixed,              // status, headers and body at once, with a Content-Length
    kChunked,            // the body chunked, with no declared length
    kChunkedThenStall,   // the body chunked, then no further byte until the server stops
    kAnnouncedThenStall, // Content-Length `announced_length`, then `body`, then no further byte
    kStallBeforeHeaders, // nothing at all until the server stops
  };
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;
  Mode mode = Mode::kFixed;
  std::size_t announced_length = 0;
  // How long the answer waits before its status line (cut short when the server stops).
  std::chrono::milliseconds delay{0};
};

struct LoggedPart {
  std::string name;
  std::string file_name;
  std::string content_type;
  std::string content;
};

struct LoggedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::string path;
  std::multimap<std::string, std::string> headers;  // names in lower case
  std::string body;    // empty when bodies are not kept
  std::size_t body_size = 0;
  std::vector<LoggedPart> parts;  // the parts of a multipart form, in order (its `body` stays empty)
  std::string header(const std::string& lower_name) const;
};

class FakeGraphServer {
 public:
  FakeGraphServer();
  ~FakeGraphServer();
  FakeGraphServer(const FakeGraphServer&) = delete;
  FakeGraphServer& operator=(const FakeGraphServer&) = delete;

  // "https://127.0.0.1:PORT/"
  std::string base_url() const;
  std::string ca_file() const { return certificate_.ca_file(); }
  int port() const { return port_; }

  // The answer for every request to `path` (no query); unscripted paths answer 404 "{}".
  void reply(const std::string& path, FakeReply reply);
  // An answer computed per request.
  void reply_with(const std::string& path, std::function<FakeReply(const LoggedRequest&)> make);
  // The answer for every path that has none of its own, in place of the 404.
  void reply_otherwise(std::function<FakeReply(const LoggedRequest&)> make);
  // Whether request bodies are kept in the log (large uploads may turn this off).
  void set_keep_bodies(bool keep);

  std::vector<LoggedRequest> requests() const;
  std::size_t request_count() const;
  // The number of client connections requests have come on (each one a TLS handshake).
  std::size_t connection_count() const;

  // A hold: the `nth` request (from 1) to `path` is logged, then gets no answer until release()
  // or the server stops. One hold at a time; a new one replaces the last.
  void hold(const std::string& path, std::size_t nth);
  // Waits until the held request has arrived (and is logged); false when `timeout` passes first.
  [[nodiscard]] bool wait_for_hold(std::chrono::milliseconds timeout);
  // Lets the held request be answered (a held request that has not come yet is no longer held).
  void release();

  static FakeReply json(std::string body, int status = 200);
  // {"error":{"message":"...","code":code[,"error_subcode":subcode]}}
  static FakeReply graph_error(int status, std::int64_t code, std::optional<std::int64_t> subcode = std::nullopt);

 private:
  FakeReply answer_for(const LoggedRequest& request);
  void wait_for_stop();
  // Blocks the request when it is the held one.
  void stop_if_held(const std::string& path);

  TestCertificate certificate_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
  bool keep_bodies_ = true;
  std::map<std::string, std::function<FakeReply(const LoggedRequest&)>> routes_;
  std::function<FakeReply(const LoggedRequest&)> otherwise_;
  std::vector<LoggedRequest> log_;
  std::map<std::string, std::size_t> path_counts_;
  std::set<int> client_ports_;  // one per connection: all clients are on 127.0.0.1
  std::string held_path_;
  std::size_t held_nth_ = 0;  // 0: no hold
  bool hold_reached_ = false;
  std::condition_variable hold_cv_;
};

}  // namespace lumapost::testing
