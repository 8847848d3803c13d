/*
 * Pings each store over a private single-connection handle and turns the two outcomes into one
 * readiness verdict. The constructor opens the handles and binds each to a DeadlineProbe; check()
 * starts both probes, then awaits them and gathers their problems into one line of text. The last
 * verdict is kept under the mutex, to spot a change worth logging.
 */
#include "ops/readiness.hpp"

#include <fmt/format.h>

#include "cache/redis.hpp"
#include "common/logger.hpp"
#include "config/connections.hpp"
#include "db/database.hpp"

namespace ops {
namespace {

constexpr auto kProbeTimeout = std::chrono::seconds(1);

std::unique_ptr<db::Database> OpenProbeDatabase(const config::DatabaseConfig& c) {
  db::Options options = config::DatabaseOptions(c);
  options.maxOpenConns = 1;
  options.maxIdleConns = 1;
  options.acquireTimeout = kProbeTimeout;
  options.checkOnOpen = false;  // start-up has checked the server with the request pool
  auto opened = db::Database::Open(options);
  // A failed open gives null, so construction goes on and each later database ping reports the
  // failure.
  return opened ? std::move(opened).value() : nullptr;
}

std::unique_ptr<cache::Redis> OpenProbeRedis(const config::RedisConfig& c) {
  cache::Options options = config::RedisOptions(c);
  options.poolSize = 1;
  options.dialTimeout = kProbeTimeout;
  options.ioTimeout = kProbeTimeout;
  options.acquireTimeout = kProbeTimeout;
  return cache::Redis::Create(options);
}

}  // namespace

Readiness::Readiness(const config::DatabaseConfig& database, const config::RedisConfig& redis)
    : database_(OpenProbeDatabase(database)),
      redis_(OpenProbeRedis(redis)),
      databaseProbe_(std::make_unique<DeadlineProbe>([this]() -> base::Status {
        if (!database_) return base::Fail("database probe could not be set up");
        return database_->ping();
      })),
      redisProbe_(std::make_unique<DeadlineProbe>([this] { return redis_->ping(); })) {}

// Defined here because the header only forward-declares the handle types, and unique_ptr needs
// them complete to delete them.
Readiness::~Readiness() = default;

ReadinessReport Readiness::check(std::chrono::milliseconds timeout) {
  // Shared by both waits: if the database uses up the whole second, the redis wait ends at the
  // same instant instead of adding another.
  const auto deadline = DeadlineProbe::Clock::now() + timeout;
  const auto databaseTicket = databaseProbe_->start();
  const auto redisTicket = redisProbe_->start();
  ReadinessReport report;
  report.checks.emplace_back("database", databaseProbe_->await(databaseTicket, deadline));
  report.checks.emplace_back("redis", redisProbe_->await(redisTicket, deadline));
  report.ready = true;
  std::string problems;
  for (const auto& [name, result] : report.checks) {
    if (result.outcome == ProbeOutcome::Ok) continue;
    report.ready = false;
    if (!problems.empty()) problems += ", ";
    problems += fmt::format("{}: {}", name, OutcomeName(result.outcome));
    if (!result.error.empty()) problems += " (" + result.error + ")";
  }

  const std::lock_guard lock(mu_);
  // lastReady_ starts true, so a first check that passes logs nothing and a first one that fails
  // warns.
  if (report.ready != lastReady_) {
    if (report.ready) {
      common::Info("就绪检查恢复正常");
    } else {
      common::Warn("就绪检查失败: {}", problems);
    }
    lastReady_ = report.ready;
  }
  return report;
}

}  // namespace ops
