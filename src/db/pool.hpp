#pragma once
// The bounded connection pool behind Database: open limit, idle limit, connection age, and a
// deadline for a request waiting for a connection.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "base/result.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/schema_catalog.hpp"

namespace db {

class Pool {
 public:
  struct Lease {
    std::unique_ptr<Connection> conn;
    bool reused = false;  // came from the idle list (may have died while idle)
  };

  Pool(Options options, StatementLogger logger);
  ~Pool();

  // A connection for one user; waits up to acquireTimeout when the open limit is reached.
  // `fresh` skips the idle list (used to retry after a connection turned out dead).
  base::Result<Lease> acquire(bool fresh = false);
  // Returns a connection; broken, aged or surplus connections are closed.
  void release(std::unique_ptr<Connection> conn);
  // Closes every idle connection: after one was found dead the others likely are too.
  void discardIdle();
  void close();

  [[nodiscard]] int openCount() const;
  [[nodiscard]] int idleCount() const;
  [[nodiscard]] const StatementLogger& logger() const { return logger_; }
  [[nodiscard]] SchemaCatalogHolder& schema() { return schema_; }
  [[nodiscard]] const SchemaCatalogHolder& schema() const { return schema_; }
  [[nodiscard]] const std::function<void(std::chrono::nanoseconds)>& statementTimer() const {
    return options_.onStatement;
  }

 private:
  [[nodiscard]] bool expired(const Connection& conn) const;

  const Options options_;
  const StatementLogger logger_;
  SchemaCatalogHolder schema_;
  mutable std::mutex mu_;
  std::condition_variable freed_;
  std::deque<std::unique_ptr<Connection>> idle_;  // most recently returned at the back
  int open_ = 0;                                  // idle and in use
  int waiters_ = 0;
  bool closed_ = false;
};

}  // namespace db
