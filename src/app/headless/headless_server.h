// HeadlessServer: the command channel and the embedded UI over HTTP on 127.0.0.1 only.
//
//   POST /invoke/NAME   body: the JSON argument object, read as JSON whatever its Content-Type
//                       says; header Authorization: Bearer TOKEN
//     200 result JSON · 422 CommandError JSON · 400 JSON string of a dispatch failure (a body
//     that is not a JSON object included) · 401 missing or wrong token, empty body · 413 body
//     over `HeadlessLimits::body_bytes`, a JSON string naming the limit
//   GET /downloads/ID   header Authorization: Bearer TOKEN; a file a command saved for the page
//                       (see platform/browser_downloads.h), sent once as an attachment and then
//                       gone: 200 with the bytes · 401 missing or wrong token · 404 an id that is
//                       unknown, already fetched or expired · 405 any method but GET
//   GET /PATH           the embedded UI (no token: the page receives it in the address fragment),
//                       with the window's content security policy, and refused to any frame
//   Any request whose Host is not 127.0.0.1:PORT, or whose Origin (when sent) is not
//   http://127.0.0.1:PORT, is refused with 403 before anything else, so that neither another
//   site in a browser nor a rebinding host name can reach the channel. Host, Origin, token and
//   declared length are checked on the headers, before any of the body is read; every refusal
//   closes the connection. Slow or idle connections are dropped (see bounded_http_server.h).
//
// Thread-safety: `serve` blocks on its calling thread; `stop` may be called from any thread.
// Requests wait for their command on the CommandRunner, which runs them in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/headless/bounded_http_server.h"
#include "domain/app_error.h"

namespace lumapost {

class BrowserDownloads;
class CommandRunner;

// The verdict of the access checks, as an HTTP status (0: allowed).
int check_headless_access(std::string_view host, std::string_view origin, std::uint16_t port);

struct HeadlessLimits {
  // The largest request body: far above the largest legitimate argument (a 5 MiB paste, which
  // JSON escaping can make up to six times longer), far below what would strain memory.
  std::size_t body_bytes = 32 * 1024 * 1024;
  ConnectionLimits connections;
};

class HeadlessServer {
 public:
  // `downloads` may be null: every download address then answers 404.
  HeadlessServer(CommandRunner& runner, std::string token, HeadlessLimits limits = {},
                 BrowserDownloads* downloads = nullptr);
  ~HeadlessServer();
  HeadlessServer(const HeadlessServer&) = delete;
  HeadlessServer& operator=(const HeadlessServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port) and answers the bound port.
  [[nodiscard]] Result<std::uint16_t> bind(std::uint16_t port);
  // Serves until `stop`; false when the server could not run.
  bool serve();
  // True once `serve` accepts connections; a `stop` before that point would be lost.
  bool is_running() const;
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumapost
