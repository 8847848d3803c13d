#pragma once
// One hiredis connection. Not thread-safe: the pool hands it to one user at a time.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "cache/redis.hpp"

struct redisContext;

namespace cache {

class Connection {
 public:
  using Clock = std::chrono::steady_clock;

  // Dials with the dial timeout, sets the read/write timeout, then AUTH and SELECT as configured.
  static base::Result<std::unique_ptr<Connection>> Dial(const Options& options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Sends all commands at once and reads one reply per command, error replies included.
  // An I/O or protocol error fails the call and breaks the connection.
  base::Result<std::vector<Reply>> roundTrip(const std::vector<Command>& commands);

  [[nodiscard]] bool broken() const { return broken_; }
  // An idle connection with something to read was closed by the server (restart, timeout).
  [[nodiscard]] bool idleAndConnected() const;
  [[nodiscard]] Clock::time_point createdAt() const { return createdAt_; }

 private:
  Connection(redisContext* ctx, std::string addr);
  base::Error ioFailure();

  redisContext* ctx_;
  std::string addr_;
  Clock::time_point createdAt_ = Clock::now();
  bool broken_ = false;
};

}  // namespace cache
