/*
 * Decides whether the process is ready by pinging the database and Redis through clients of its
 * own and adding the schema status. Each check runs on its DeadlineProbe's thread, while callers
 * of check wait up to one shared deadline. A database ping that succeeds after a failure also
 * reads the schema again; schemaMu_ guards that status and mu_ the last logged readiness.
 */
#include "ops/readiness.hpp"

#include <fmt/format.h>

#include "cache/redis.hpp"
#include "common/logger.hpp"
#include "config/connections.hpp"
#include "config/season.hpp"
#include "db/database.hpp"
#include "schema/schema_check.hpp"

namespace ops {
namespace {

constexpr auto kProbeTimeout = std::chrono::seconds(1);

// Returns null when the client cannot be opened; probeDatabase reports that as a failed check.
std::unique_ptr<db::Database> OpenProbeDatabase(const config::DatabaseConfig& c) {
  db::Options options = config::DatabaseOptions(c);
  options.maxOpenConns = 1;
  options.maxIdleConns = 1;
  options.acquireTimeout = kProbeTimeout;
  options.checkOnOpen = false;  // start-up has checked the server with the request pool
  auto opened = db::Database::Open(options);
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

// Keeps a pointer to the request database, which must outlive this object. The probe lambdas use
// the clients through this, so the clients must be declared before the probes.
Readiness::Readiness(const config::DatabaseConfig& database, const config::RedisConfig& redis,
                     db::Database& requestDatabase, std::string schemaStatus)
    : requestDatabase_(&requestDatabase),
      schemaStatus_(std::move(schemaStatus)),
      database_(OpenProbeDatabase(database)),
      redis_(OpenProbeRedis(redis)),
      databaseProbe_(std::make_unique<DeadlineProbe>([this] { return probeDatabase(); })),
      redisProbe_(std::make_unique<DeadlineProbe>([this] { return redis_->ping(); })) {}

Readiness::~Readiness() = default;

base::Status Readiness::probeDatabase() {
  if (!database_) return base::Fail("database probe could not be set up");
  auto st = database_->ping();
  {
    // Never held across a statement: /readyz reads the status under it within its deadline.
    const std::lock_guard lock(schemaMu_);
    if (!st) schemaStale_ = true;
    if (!st || !schemaStale_) return st;
  }
  // Back after a failure: the database may have been restored or migrated meanwhile, so the
  // indexes statements may name are read again. Only this thread runs probes.
  auto report = schema::InspectDatabase(*database_, *requestDatabase_, config::CalculationTable());
  // A failed read leaves schemaStale_ set, so the next successful ping tries again; the ping's own
  // result still stands.
  if (!report) {
    common::Warn("数据库结构重新读取失败: {}", report.error().message);
    return st;
  }
  for (const auto& problem : report->problems) common::LogError("{}", problem);
  schema::WarnOfMissing(*report);
  const std::lock_guard lock(schemaMu_);
  schemaStale_ = false;
  schemaStatus_ = std::string(report->status());
  return st;
}

std::string Readiness::schemaStatus() {
  std::lock_guard lock(schemaMu_);
  return schemaStatus_;
}

// Both checks start before either wait, so they overlap: with 1000 ms, a database answer after 700
// ms leaves Redis 300 ms more.
ReadinessReport Readiness::check(std::chrono::milliseconds timeout) {
  const auto deadline = DeadlineProbe::Clock::now() + timeout;
  const auto databaseTicket = databaseProbe_->start();
  const auto redisTicket = redisProbe_->start();
  ReadinessReport report;
  report.checks.emplace_back("database", databaseProbe_->await(databaseTicket, deadline));
  report.checks.emplace_back("redis", redisProbe_->await(redisTicket, deadline));
  // Read after the database wait, so a schema read finished by that check already counts here.
  report.schema = schemaStatus();
  report.ready = report.schema != "mismatch";
  std::string problems = report.ready ? "" : "schema: mismatch";
  for (const auto& [name, result] : report.checks) {
    if (result.outcome == ProbeOutcome::Ok) continue;
    report.ready = false;
    if (!problems.empty()) problems += ", ";
    problems += fmt::format("{}: {}", name, OutcomeName(result.outcome));
    if (!result.error.empty()) problems += " (" + result.error + ")";
  }

  // Concurrent callers compare and update lastReady_ under the lock, so a change is logged once
  // and a lasting outage does not repeat the warning.
  const std::lock_guard lock(mu_);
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
