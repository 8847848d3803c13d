#pragma once
// The HTTP server: Asio I/O threads for the sockets, a bounded worker pool for the middleware
// and handlers (they block on MySQL and Redis), keep-alive, deadlines and a connection limit,
// graceful shutdown.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.hpp"

namespace web {

class Engine;

struct ServerOptions {
  std::string address;       // empty: all interfaces (IPv6 and IPv4)
  std::int64_t port = 8080;  // as configured; outside 0..65535 listening fails
  int ioThreads = 1;         // each runs a context of its own; connections are dealt out in turn
  int workerThreads = 32;
  // Larger bodies are answered 413 without being read.
  std::size_t maxBodyBytes = 1024 * 1024;
  // From a request's first byte (a new connection's accept) until its body is read.
  std::chrono::milliseconds readTimeout = std::chrono::seconds(30);
  // Waiting for the next request on a kept-alive connection.
  std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
  // Above it, a new connection closes the longest-idle one (or is itself closed when every
  // other is busy with a request).
  std::size_t maxConnections = 10000;
};

class Server {
 public:
  Server(Engine& engine, ServerOptions options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds, listens and serves until Shutdown. Returns an error when listening fails; returns
  // success after a graceful shutdown, also one that came before serving began.
  base::Status listenAndServe();
  // Stops accepting, closes idle connections and those still reading a request, and waits for
  // requests being handled until the deadline; fails when requests are still running then.
  base::Status shutdown(std::chrono::milliseconds deadline);
  // The port actually bound (after listenAndServe started), for tests using port 0.
  [[nodiscard]] int boundPort() const;
  // Blocks until the server is listening (or failed to); true when listening.
  bool waitListening(std::chrono::milliseconds timeout);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
