/*
 * Turns the database and Redis sections of the configuration into client options, and opens and
 * closes the two handles. Opening gives back either a usable handle or the error, and the success
 * message is printed only once the connection attempt has passed. Closing takes the caller's
 * pointer by reference and leaves it null, so a second close does nothing.
 */
#include "config/connections.hpp"

#include <fmt/format.h>

#include <cstdio>

#include "config/sql_log.hpp"

namespace config {

db::Options DatabaseOptions(const DatabaseConfig& c) {
  db::Options opts;
  opts.host = c.Host;
  opts.port = static_cast<int>(c.Port);
  opts.user = c.Username;
  opts.password = c.Password;
  opts.database = c.Database;
  opts.charset = c.Charset;
  opts.maxOpenConns = static_cast<int>(c.MaxOpenConns);
  opts.maxIdleConns = static_cast<int>(c.MaxIdleConns);
  // The setting counts hours: 2 gives a two-hour lifetime.
  opts.connMaxLifetime = std::chrono::hours(c.ConnMaxLifetime);
  return opts;
}

cache::Options RedisOptions(const RedisConfig& c) {
  cache::Options opts;
  opts.addr = c.Addr;
  opts.password = c.Password;
  opts.db = c.DB;
  // One connection per worker thread (web::ServerOptions::workerThreads): every request
  // touches Redis (session, rate limit), and with fewer connections busy workers queue for one,
  // one more sleep and wake-up per request.
  opts.poolSize = 32;
  return opts;
}

base::Result<std::unique_ptr<db::Database>> OpenDatabase(
    const DatabaseConfig& c, std::function<void(std::chrono::nanoseconds)> onStatement) {
  db::Options options = DatabaseOptions(c);
  options.onStatement = std::move(onStatement);
  auto opened = db::Database::Open(options, MakeStatementLogger());
  if (!opened) return opened.error();
  fmt::print("数据库连接成功\n");
  // Redirected standard output is buffered, so without the flush the message could appear much
  // later.
  std::fflush(stdout);
  return opened;
}

void CloseDatabase(std::unique_ptr<db::Database>& db) {
  if (!db) return;
  db->close();
  db.reset();
  fmt::print("数据库连接已关闭\n");
  std::fflush(stdout);
}

base::Result<std::unique_ptr<cache::Redis>> OpenRedis(const RedisConfig& c) {
  auto redis = cache::Redis::Create(RedisOptions(c));
  // The ping decides the outcome: on failure the new client is destroyed on return and the caller
  // gets only the error.
  if (auto st = redis->ping(); !st) return st.error();
  fmt::print("Redis连接成功\n");
  std::fflush(stdout);
  return redis;
}

void CloseRedis(std::unique_ptr<cache::Redis>& redis) {
  if (!redis) return;
  redis->close();
  redis.reset();
  fmt::print("Redis连接已关闭\n");
  std::fflush(stdout);
}

}  // namespace config
