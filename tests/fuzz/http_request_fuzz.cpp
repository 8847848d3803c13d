// HTTP request reading through the server's own read path: a web::Server listens on loopback
// inside this process, and each input is sent as the whole byte stream of one connection (so
// it may hold several pipelined requests), followed by the end of the stream. The server must
// finish every connection, answer only with well-formed status lines, never answer 500 (the
// handlers here do not fail), and answer nothing after refusing a request it could not read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "fuzz_check.hpp"
#include "web/engine.hpp"
#include "web/middleware.hpp"
#include "web/server.hpp"

namespace {

using namespace std::chrono_literals;

// Longer than any read the server should need on loopback; reaching it means a connection the
// server left open after the client finished.
constexpr timeval kSocketTimeout{10, 0};
constexpr int kOn = 1;
// Small, so that inputs (at most 16 KiB, see http_request.options) can exceed it.
constexpr std::size_t kMaxBodyBytes = 4096;

// Answers every method and path with one line naming the method and the body size. Neither
// path nor body is echoed, so every line that starts with a status line is the server's own.
web::Handler Describe() {
  return [](web::Context& c) {
    c.string(200, "served " + c.method() + " " + std::to_string(c.body().size()) + "\r\n");
  };
}

class LoopbackServer {
 public:
  LoopbackServer()
      : server_(engine_, web::ServerOptions{.address = "127.0.0.1",
                                            .port = 0,
                                            .ioThreads = 1,
                                            .workerThreads = 1,
                                            .maxBodyBytes = kMaxBodyBytes}) {
    engine_.useGlobal(web::Recovery());
    for (const char* method : {"GET", "HEAD", "POST", "PUT", "PATCH", "DELETE", "OPTIONS"})
      engine_.handle(method, "/*path", Describe());
    serving_ = std::thread([this] { (void)server_.listenAndServe(); });
    fuzz::Require(server_.waitListening(10s), "the loopback server listens");
  }
  ~LoopbackServer() {
    (void)server_.shutdown(2s);
    serving_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  [[nodiscard]] int port() const { return server_.boundPort(); }

 private:
  web::Engine engine_;
  web::Server server_;
  std::thread serving_;
};

// Owns a socket descriptor.
class Socket {
 public:
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  [[nodiscard]] int fd() const { return fd_; }

 private:
  int fd_;
};

// Connects, riding out a signal: a connect interrupted (the run paused with SIGSTOP and
// resumed, say) goes on in the background, so wait for it and read its outcome.
bool Connect(int fd, const sockaddr_in& address) {
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
  if (errno != EINTR && errno != EINPROGRESS) return false;
  pollfd writable{fd, POLLOUT, 0};
  while (true) {
    const int ready = ::poll(&writable, 1, static_cast<int>(kSocketTimeout.tv_sec * 1000));
    if (ready > 0) break;
    if (ready == 0 || errno != EINTR) return false;
  }
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Sends `bytes`, ends the stream and returns everything the server wrote until it closed.
std::string Exchange(int port, std::string_view bytes) {
  const Socket s;
  fuzz::Require(s.fd() >= 0, "a client socket opens");
  ::setsockopt(s.fd(), SOL_SOCKET, SO_RCVTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
  ::setsockopt(s.fd(), SOL_SOCKET, SO_SNDTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
  ::setsockopt(s.fd(), IPPROTO_TCP, TCP_QUICKACK, &kOn, sizeof kOn);
  // The client ends each stream first, so its side of every connection waits in TIME_WAIT for a
  // minute; one source address would run out of local ports within a long run. Each connection
  // comes from the next address of 127.1.0.0/16 (all of 127/8 is loopback) instead.
  static std::uint32_t nextSource = 0;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(0x7f010000u | (nextSource++ & 0xffffu));
  fuzz::Require(::bind(s.fd(), reinterpret_cast<const sockaddr*>(&source), sizeof source) == 0,
                "the client binds a loopback source address");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  fuzz::Require(Connect(s.fd(), address), "the client connects");

  // The server may refuse and stop reading early; what it did not take is simply not sent.
  while (!bytes.empty()) {
    const ssize_t n = ::send(s.fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    fuzz::Require(n >= 0 || errno != EAGAIN, "the server keeps reading what it was sent");
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(s.fd(), SHUT_WR);

  std::string answer;
  char buf[16384];
  while (true) {
    // Acknowledge at once: the server writes pipelined answers one after the other, and a
    // delayed acknowledgement would hold each next one back (Nagle) for tens of milliseconds.
    ::setsockopt(s.fd(), IPPROTO_TCP, TCP_QUICKACK, &kOn, sizeof kOn);
    const ssize_t n = ::recv(s.fd(), buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    fuzz::Require(n >= 0 || errno != EAGAIN, "the server closes a finished connection");
    if (n <= 0) break;  // closed, or reset after a refused request
    answer.append(buf, static_cast<std::size_t>(n));
  }
  return answer;
}

// The status codes of the answers in order: each status line starts the stream or follows a
// line end (the header block's, or the one that ends each body here).
std::vector<int> StatusCodes(std::string_view answer) {
  std::vector<int> codes;
  constexpr std::string_view kVersion = "HTTP/1.";
  std::size_t at = 0;
  while (at < answer.size()) {
    const std::string_view line = answer.substr(at, 13);  // "HTTP/1.1 200 "
    if (line.starts_with(kVersion) && line.size() == 13 && line[8] == ' ' && line[12] == ' ') {
      int code = 0;
      for (const char digit : line.substr(9, 3)) {
        fuzz::Require(digit >= '0' && digit <= '9', "a status code has three digits");
        code = code * 10 + (digit - '0');
      }
      codes.push_back(code);
    }
    const auto next = answer.find("\r\n", at);
    if (next == std::string_view::npos) break;
    at = next + 2;
  }
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static LoopbackServer server;
  const std::string answer =
      Exchange(server.port(), std::string_view(reinterpret_cast<const char*>(data), size));
  if (answer.empty()) return 0;  // nothing complete to answer
  fuzz::Require(answer.starts_with("HTTP/1."), "an answer starts with a status line");
  const std::vector<int> codes = StatusCodes(answer);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    fuzz::Require(codes[i] != 500, "the server fails no request");
    const bool refused = codes[i] == 400 || codes[i] == 413 || codes[i] == 431;
    fuzz::Require(!refused || i + 1 == codes.size(), "nothing is answered after a refusal");
  }
  return 0;
}
