/*
 * Speaks HTTP/1.1 over a fresh loopback TCP socket for each call. SendHttp writes the request as
 * text, sends it through a Connection, parses the status line and headers, and then lets the
 * framing headers choose how the body is read. Connection buffers bytes that arrive beyond what
 * was asked for, so head and body must be read through the same object, in wire order. Socket
 * errors and answers cut short end in Fail, which throws.
 */
#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <boost/beast/core/string.hpp>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support {
namespace {

std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error("http client: " + what);
}

// Owns the socket; reads into a buffer on demand.
class Connection {
 public:
  // The timeout is split into seconds and microseconds (1500 ms becomes 1 s and 500000 µs) and
  // bounds each send or receive separately, so a server that keeps trickling bytes can take longer
  // overall. Zero would mean waiting without limit.
  Connection(int port, std::chrono::milliseconds timeout) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) Fail(std::string("socket: ") + std::strerror(errno));
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 &&
        !FinishInterruptedConnect(timeout)) {
      // The reason is copied before close, which may overwrite errno. The socket is closed by hand
      // because a destructor does not run when its constructor throws.
      const std::string reason = std::strerror(errno);
      ::close(fd_);
      Fail("connect to 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
  }
  ~Connection() { ::close(fd_); }

  // A signal (a child process of the test ending) interrupts connect, but the connection goes
  // on being made: wait for it and take its outcome. False, with errno set, when it failed.
  bool FinishInterruptedConnect(std::chrono::milliseconds timeout) {
    if (errno != EINTR) return false;
    // The socket turns writable once the attempt ends, whether it succeeded or not, so SO_ERROR
    // must be read for the real outcome.
    pollfd p{fd_, POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // poll leaves errno unset on a time-out, and the constructor builds its message from errno.
    if (ready == 0) errno = ETIMEDOUT;
    if (ready <= 0) return false;
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    errno = error;
    return error == 0;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void sendAll(std::string_view data) {
    while (!data.empty()) {
      // MSG_NOSIGNAL makes a write to a closed connection fail with EPIPE instead of killing the
      // test process with SIGPIPE. send may also accept only part of the data, hence the loop.
      const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(std::string("send: ") + std::strerror(errno));
      data.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Reads more bytes into the buffer; false at the end of the stream.
  bool fill() {
    char chunk[16384];
    for (;;) {
      const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // An expired SO_RCVTIMEO shows up as EAGAIN or EWOULDBLOCK, so it gets a message of its
        // own.
        Fail(errno == EAGAIN || errno == EWOULDBLOCK
                 ? std::string("time-out waiting for the answer")
                 : std::string("recv: ") + std::strerror(errno));
      }
      if (n == 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
  }

  // Takes everything up to and including `delimiter` off the buffer (delimiter excluded).
  std::string takeUntil(std::string_view delimiter) {
    std::size_t pos;
    while ((pos = buffer_.find(delimiter)) == std::string::npos) {
      if (!fill()) Fail("connection closed in the middle of the answer");
    }
    std::string out = buffer_.substr(0, pos);
    // Whatever follows the delimiter stays buffered; after the head, this is often the start of
    // the body.
    buffer_.erase(0, pos + delimiter.size());
    return out;
  }

  std::string take(std::size_t count) {
    while (buffer_.size() < count) {
      if (!fill()) Fail("connection closed before the announced body length");
    }
    std::string out = buffer_.substr(0, count);
    buffer_.erase(0, count);
    return out;
  }

  // Returns once the server closes the connection, so it suits only answers that announce no
  // length.
  std::string takeToEnd() {
    while (fill()) {
    }
    return std::exchange(buffer_, {});
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

// Each chunk is a hexadecimal size line, the data and a CRLF; anything after ';' on the size line
// is an extension and is dropped, so "1a;x=y" announces 26 bytes. A size of zero ends the body.
std::string ReadChunked(Connection& conn) {
  std::string body;
  for (;;) {
    const std::string sizeLine = conn.takeUntil("\r\n");
    const std::size_t size = std::stoul(sizeLine.substr(0, sizeLine.find(';')), nullptr, 16);
    if (size == 0) break;
    body += conn.take(size);
    // Takes the CRLF that closes the chunk's data; left in place, it would be read as an empty
    // size line.
    conn.takeUntil("\r\n");
  }
  // Trailer fields, up to the empty line.
  while (!conn.takeUntil("\r\n").empty()) {
  }
  return body;
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (boost::beast::iequals(key, name)) return value;
  }
  return std::nullopt;
}

HttpResponse SendHttp(int port, const HttpRequest& request, std::chrono::milliseconds timeout) {
  const auto has = [&](std::string_view name) {
    for (const auto& h : request.headers) {
      if (boost::beast::iequals(h.first, name)) return true;
    }
    return false;
  };
  std::string text = request.method + " " + request.target + " HTTP/1.1\r\n";
  text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  for (const auto& [name, value] : request.headers) text += name + ": " + value + "\r\n";
  const bool bodyMethod =
      request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
  // A POST, PUT or PATCH with an empty body still announces a length of 0. A length supplied by
  // the caller is left as it is, even if it differs from the body.
  if (!has("Content-Length") && (bodyMethod || !request.body.empty())) {
    text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  }
  text += "Connection: close\r\n\r\n";
  text += request.body;

  Connection conn(port, timeout);
  conn.sendAll(text);

  HttpResponse response;
  const std::string head = conn.takeUntil("\r\n\r\n");
  std::size_t lineEnd = head.find("\r\n");
  const std::string statusLine = head.substr(0, lineEnd);
  // "HTTP/1.1 200" is 12 characters long, with the status code in the three from offset 9.
  if (statusLine.rfind("HTTP/1.", 0) != 0 || statusLine.size() < 12) {
    Fail("malformed status line: " + statusLine);
  }
  response.status = std::stoi(statusLine.substr(9, 3));
  // `lineEnd` marks the CRLF before the next header. The last header has none after it, because
  // takeUntil removed the blank line, so npos both takes the rest of the head and ends the loop.
  while (lineEnd != std::string::npos) {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line =
        head.substr(start, lineEnd == std::string::npos ? lineEnd : lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) Fail("malformed header line: " + line);
    response.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
  }

  // Such answers carry no body even if they state a Content-Length, as one to HEAD may; reading on
  // would wait for bytes that do not come.
  const bool noBody = request.method == "HEAD" || response.status / 100 == 1 ||
                      response.status == 204 || response.status == 304;
  if (noBody) return response;
  // Chunked framing is tried first because it overrides Content-Length when both are present.
  const auto transfer = response.header("Transfer-Encoding");
  if (transfer && boost::beast::iequals(*transfer, "chunked")) {
    response.body = ReadChunked(conn);
  } else if (const auto length = response.header("Content-Length")) {
    response.body = conn.take(std::stoul(*length));
  } else {
    response.body = conn.takeToEnd();
  }
  return response;
}

std::string BasicAuthorization(std::string_view user, std::string_view password) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = std::string(user) + ":" + std::string(password);
  std::string out = "Basic ";
  std::size_t i = 0;
  // Packs three bytes into 24 bits and emits them as four 6-bit letters: "a:b" becomes "YTpi".
  for (; i + 2 < plain.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(plain[i]) << 16) |
                       (static_cast<unsigned char>(plain[i + 1]) << 8) |
                       static_cast<unsigned char>(plain[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One leftover byte gives two letters and "==", two give three letters and "=": "a:" becomes
  // "YTo=".
  if (const std::size_t rest = plain.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(plain[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(plain[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace test_support
