// A TCP socket listening on 127.0.0.1 at a port the system picks, for tests that need a peer the
// fakes cannot play (one that never accepts, or one that drops a connection part way).
//
//   int port = 0;
//   const int fd = listen_on_loopback(port);  // connections queue; nothing accepts them yet
//   ...
//   ::close(fd);
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

namespace lumapost::testing {

// The listening socket's descriptor, with its port written to `port`. The caller closes it.
inline int listen_on_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 4);
  socklen_t length = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace lumapost::testing
