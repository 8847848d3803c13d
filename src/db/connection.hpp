#pragma once
// One MariaDB client connection (text protocol). Not thread-safe: the pool hands it to one
// user at a time.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/result_set.hpp"
#include "db/value.hpp"

struct st_mysql;

namespace db {

class Connection {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects with the pool's options: charset, 5 s connect timeout, read/write timeouts,
  // session time zone +08:00.
  static base::Result<std::unique_ptr<Connection>> Open(const Options& options);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  base::Result<ResultSet> query(std::string_view sql, const Args& args);
  base::Result<std::uint64_t> exec(std::string_view sql, const Args& args);
  // One round trip to the server (COM_PING).
  base::Status ping();

  // The last failure lost the connection (server gone, connection killed...): never reuse it.
  [[nodiscard]] bool broken() const { return broken_; }
  // The last failure happened before the statement reached the server, so running it again
  // elsewhere cannot run it twice.
  [[nodiscard]] bool failedBeforeSend() const { return failedBeforeSend_; }
  void markBroken() { broken_ = true; }

  // An idle connection whose socket has something to read was closed or told off by the
  // server (restart, kill, wait_timeout); checked before the pool hands it out again.
  [[nodiscard]] bool idleAndConnected() const;
  [[nodiscard]] Clock::time_point createdAt() const { return createdAt_; }

 private:
  explicit Connection(st_mysql* mysql);
  base::Error failure();
  base::Result<std::string> render(std::string_view sql, const Args& args);

  st_mysql* mysql_;
  Clock::time_point createdAt_ = Clock::now();
  bool broken_ = false;
  bool failedBeforeSend_ = false;
};

}  // namespace db
