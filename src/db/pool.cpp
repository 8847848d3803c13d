/*
 * Sets up the bounded pool with its limits, its two errors and the way it opens a connection.
 */
#include "db/pool.hpp"

#include <utility>

namespace db {

// The opening lambda copies the options, because the pool can outlive the caller's reference.
Pool::Pool(const Options& options, StatementLogger logger)
    : BoundedPool({.maxOpen = options.maxOpenConns,
                   .maxIdle = options.maxIdleConns,
                   .maxAge = options.connMaxLifetime,
                   .acquireTimeout = options.acquireTimeout},
                  {.closed = base::Unavailable("sql: database is closed"),
                   .timedOut = base::Unavailable("数据库连接池等待超时")},
                  [options] { return Connection::Open(options); }),
      logger_(std::move(logger)),
      statementTimer_(options.onStatement) {}

}  // namespace db
