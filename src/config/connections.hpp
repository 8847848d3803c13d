#pragma once
// The two process-wide handles: the database pool and the Redis client.
#include "cache/redis.hpp"
#include "config/config.hpp"
#include "db/database.hpp"

namespace config {

// The pool options a configuration section stands for; tests and tools adjust the copy.
db::Options DatabaseOptions(const DatabaseConfig& c);
cache::Options RedisOptions(const RedisConfig& c);

// Opens the database or ends the process (fatal line, status 1).
void InitDB();
void CloseDB();
void InitRedis();
void CloseRedis();

// The shared handles; valid between Init* and Close*.
db::Database& DB();
cache::Redis& RDB();
// For tests and tools that open their own handles.
void SetDB(std::unique_ptr<db::Database> db);
void SetRDB(std::unique_ptr<cache::Redis> rdb);

}  // namespace config
