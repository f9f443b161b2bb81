#include "app/headless/bounded_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace lumapost {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a wait looks whether the server is stopping, so that stop() is not held up.
constexpr milliseconds kStopCheck{100};

void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  const int got = peer ? ::getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                       : ::getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0 || address.ss_family != AF_INET) return;
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
  std::array<char, INET_ADDRSTRLEN> text{};
  if (::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size()) != nullptr) ip = text.data();
  port = ntohs(v4.sin_port);
}

// One connection's socket, read through a small buffer (httplib reads request lines byte by
// byte), with the deadlines of the current request.
class DeadlineStream final : public httplib::Stream {
 public:
  DeadlineStream(socket_t sock, const ConnectionLimits& limits, const std::atomic<socket_t>& server_socket)
      : sock_(sock), limits_(limits), server_socket_(server_socket) {}

  // Waits up to `idle` for the next request's first byte (or the peer's close, which the read
  // then reports); false on time-out or when the server is stopping.
  bool await_request(milliseconds idle) { return offset_ < filled_ || wait(POLLIN, SteadyClock::now() + idle); }
  void begin_request() {
    read_deadline_ = SteadyClock::now() + limits_.request_read;
    writing_ = false;
  }
  void close_after_reply() { closing_ = true; }
  bool closing() const { return closing_; }

  bool is_readable() const override { return offset_ < filled_ || wait(POLLIN, read_deadline_); }
  bool is_writable() const override {
    return wait(POLLOUT, writing_ ? write_deadline_ : read_deadline_, /*until_stop=*/false);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (offset_ < filled_) return take_buffered(ptr, size);
    if (!wait(POLLIN, read_deadline_)) return -1;
    if (size >= buffer_.size()) return receive(ptr, size);
    const ssize_t n = receive(buffer_.data(), buffer_.size());
    if (n <= 0) return n;
    offset_ = 0;
    filled_ = static_cast<std::size_t>(n);
    return take_buffered(ptr, size);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!writing_) {
      writing_ = true;
      write_deadline_ = SteadyClock::now() + limits_.reply_write;
    }
    if (!wait(POLLOUT, write_deadline_, /*until_stop=*/false)) return -1;
    ssize_t n;
    do {
      n = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  ssize_t take_buffered(char* ptr, size_t size) {
    const std::size_t n = std::min(size, filled_ - offset_);
    std::memcpy(ptr, buffer_.data() + offset_, n);
    offset_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t receive(char* ptr, size_t size) {
    ssize_t n;
    do {
      n = ::recv(sock_, ptr, size, 0);
    } while (n < 0 && errno == EINTR);
    return n;
  }

  // True once the socket is ready for `events` (or has failed, which the next call reports);
  // false when `deadline` passes first or, `until_stop`, the server is stopping. A reply being
  // written is finished during a stop (it may be the answer to the call that asked for it).
  bool wait(short events, SteadyClock::time_point deadline, bool until_stop = true) const {
    for (;;) {
      if (until_stop && server_socket_ == INVALID_SOCKET) return false;
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
      if (left.count() <= 0) return false;
      pollfd fd{sock_, events, 0};
      const int ready = ::poll(&fd, 1, static_cast<int>(std::min(left, kStopCheck).count()) + 1);
      if (ready > 0) return true;
      if (ready < 0 && errno != EINTR) return false;
    }
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  const std::atomic<socket_t>& server_socket_;
  SteadyClock::time_point read_deadline_{};
  SteadyClock::time_point write_deadline_{};
  bool writing_ = false;
  bool closing_ = false;
  std::array<char, 4096> buffer_{};
  std::size_t offset_ = 0;
  std::size_t filled_ = 0;
};

// The stream of the connection the calling pool thread serves.
thread_local DeadlineStream* current_stream = nullptr;

}  // namespace

BoundedHttpServer::BoundedHttpServer(ConnectionLimits limits) : limits_(limits) {
  const std::size_t threads = std::max<std::size_t>(limits_.threads, 1);
  new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  // Only the Keep-Alive header's figure; the loop below keeps the time itself.
  set_keep_alive_timeout(
      std::max<time_t>(1, std::chrono::duration_cast<std::chrono::seconds>(limits_.keep_alive_idle).count()));
  set_tcp_nodelay(true);
}

void BoundedHttpServer::close_after_reply(httplib::Response& res) {
  if (current_stream != nullptr) current_stream->close_after_reply();
  res.set_header("Connection", "close");
}

bool BoundedHttpServer::process_and_close_socket(socket_t sock) {
  const int on = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  DeadlineStream stream(sock, limits_, svr_sock_);
  current_stream = &stream;
  bool served = false;
  milliseconds idle = limits_.first_request_wait;
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    if (!stream.await_request(idle)) break;
    stream.begin_request();
    bool closed = false;
    served = process_request(stream, left == 1, closed, nullptr);
    if (!served || closed || stream.closing()) break;
    idle = limits_.keep_alive_idle;
  }
  current_stream = nullptr;
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace lumapost
