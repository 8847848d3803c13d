#pragma once
// Opening and closing the database pool and the Redis client of a configuration. main (and the
// admin tool) own the handles and pass them to what needs them.
#include <memory>

#include "base/result.hpp"
#include "cache/redis.hpp"
#include "config/config.hpp"
#include "db/database.hpp"

namespace config {

// The pool options a configuration section stands for; tests and tools adjust the copy.
db::Options DatabaseOptions(const DatabaseConfig& c);
cache::Options RedisOptions(const RedisConfig& c);

// Opens the pool with the statement log and checks the server; on success says
// "数据库连接成功" on standard output. `onStatement` is told every statement's duration.
base::Result<std::unique_ptr<db::Database>> OpenDatabase(
    const DatabaseConfig& c, std::function<void(std::chrono::nanoseconds)> onStatement = {});
// Closes and releases the pool (nothing when there is none), saying "数据库连接已关闭".
void CloseDatabase(std::unique_ptr<db::Database>& db);
// Creates the client and pings the server; on success says "Redis连接成功".
base::Result<std::unique_ptr<cache::Redis>> OpenRedis(const RedisConfig& c);
// Closes and releases the client (nothing when there is none), saying "Redis连接已关闭".
void CloseRedis(std::unique_ptr<cache::Redis>& redis);

}  // namespace config
