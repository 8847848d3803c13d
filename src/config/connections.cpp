#include "config/connections.hpp"

#include <fmt/format.h>

#include <memory>
#include <stdexcept>

#include "common/logger.hpp"
#include "config/config.hpp"
#include "config/sql_log.hpp"

namespace config {
namespace {

std::unique_ptr<db::Database>& DBHandle() {
  static std::unique_ptr<db::Database> handle;
  return handle;
}
std::unique_ptr<cache::Redis>& RDBHandle() {
  static std::unique_ptr<cache::Redis> handle;
  return handle;
}

}  // namespace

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
  opts.connMaxLifetime = std::chrono::hours(c.ConnMaxLifetime);
  return opts;
}

cache::Options RedisOptions(const RedisConfig& c) {
  cache::Options opts;
  opts.addr = c.Addr;
  opts.password = c.Password;
  opts.db = c.DB;
  opts.poolSize = 10;
  return opts;
}

void InitDB() {
  auto opened = db::Database::Open(DatabaseOptions(AppConfig().Database), MakeStatementLogger());
  if (!opened) common::ProcessFatal("数据库连接失败:" + opened.error().message);
  DBHandle() = std::move(opened).value();
  fmt::print("数据库连接成功\n");
  std::fflush(stdout);
}

void CloseDB() {
  if (!DBHandle()) return;
  DBHandle()->close();
  DBHandle().reset();
  fmt::print("数据库连接已关闭\n");
  std::fflush(stdout);
}

void InitRedis() {
  RDBHandle() = cache::Redis::Create(RedisOptions(AppConfig().Redis));
  if (auto st = RDBHandle()->ping(); !st)
    common::ProcessFatal("Redis连接失败:" + st.error().message);
  fmt::print("Redis连接成功\n");
  std::fflush(stdout);
}

void CloseRedis() {
  if (!RDBHandle()) return;
  RDBHandle()->close();
  RDBHandle().reset();
  fmt::print("Redis连接已关闭\n");
  std::fflush(stdout);
}

// Using a handle before it is opened (or after it is closed) is a programmer fault: it throws,
// and within a request the recovery middleware answers 500.
db::Database& DB() {
  if (!DBHandle()) throw std::logic_error("database handle used before InitDB");
  return *DBHandle();
}
cache::Redis& RDB() {
  if (!RDBHandle()) throw std::logic_error("Redis client used before InitRedis");
  return *RDBHandle();
}
void SetDB(std::unique_ptr<db::Database> handle) {
  DBHandle() = std::move(handle);
}
void SetRDB(std::unique_ptr<cache::Redis> handle) {
  RDBHandle() = std::move(handle);
}

}  // namespace config
