// BoundedHttpServer: an httplib server whose connections cannot hold a thread for long.
//
// httplib gives each connection a pool thread for as long as the peer keeps it open, and waits
// for every read afresh, so an idle or trickling client could hold a thread for ever. Here each
// connection runs its own loop over a socket stream with deadlines:
//   - a new connection's first byte must come within `first_request_wait`, the next request on a
//     kept connection within `keep_alive_idle`;
//   - from its first byte, a request (line, headers and body) must be read whole within
//     `request_read`, however the bytes trickle in;
//   - a reply must be written within `reply_write`;
// and the connection is closed when one of them passes. The time a handler spends between
// reading and writing (the command) is not bounded. Every socket has TCP_NODELAY, so a reply's
// head and body leave at once (otherwise a kept connection waits for the peer's delayed ACK).
//
// Thread-safety: as httplib::Server; `close_after_reply` acts on the calling handler's connection.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace lumapost {

struct ConnectionLimits {
  std::chrono::milliseconds first_request_wait{1000};
  std::chrono::milliseconds keep_alive_idle{3000};
  std::chrono::milliseconds request_read{10000};
  std::chrono::milliseconds reply_write{10000};
  std::size_t threads = 64;  // connections served at once; later ones wait for a free thread
};

class BoundedHttpServer : public httplib::Server {
 public:
  explicit BoundedHttpServer(ConnectionLimits limits);

  // From a handler: the connection ends after this reply (its unread body is never taken for
  // the next request), and the reply says so with "Connection: close".
  static void close_after_reply(httplib::Response& res);

 private:
  bool process_and_close_socket(socket_t sock) override;

  ConnectionLimits limits_;
};

}  // namespace lumapost
