#pragma once
// Whether this instance can serve: MariaDB and Redis each answer a ping within a deadline.
// The pings use connections of their own (not the request pools, and never the statement log),
// so a saturated pool does not read as a dead store and probes do not fill the SQL log.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "config/config.hpp"
#include "ops/deadline_probe.hpp"

namespace db {
class Database;
}
namespace cache {
class Redis;
}

namespace ops {

struct ReadinessReport {
  bool ready = false;
  // In a fixed order: "database", then "redis".
  std::vector<std::pair<std::string, ProbeResult>> checks;
  // The schema as last read: "ok", "missing_indexes" (still ready) or "mismatch".
  std::string schema;
};

class Readiness {
 public:
  // `requestDatabase` is told the schema catalog each time it is read again (after the probe
  // found the database back); `schemaStatus` is what start-up's check found.
  Readiness(const config::DatabaseConfig& database, const config::RedisConfig& redis,
            db::Database& requestDatabase, std::string schemaStatus);
  ~Readiness();
  Readiness(const Readiness&) = delete;
  Readiness& operator=(const Readiness&) = delete;

  // Pings both stores at once and waits for them until `timeout`. A change of readiness is
  // logged (not every probe: a balancer asks every few seconds).
  ReadinessReport check(std::chrono::milliseconds timeout = std::chrono::seconds(1));

 private:
  // On the database probe's thread: pings, and reads the schema again after a failed ping.
  base::Status probeDatabase();
  std::string schemaStatus();

  db::Database* requestDatabase_;
  std::mutex schemaMu_;
  std::string schemaStatus_;
  bool schemaStale_ = false;  // the probe failed since the schema was read
  std::unique_ptr<db::Database> database_;
  std::unique_ptr<cache::Redis> redis_;
  // After the handles: the probes' threads end before the handles close.
  std::unique_ptr<DeadlineProbe> databaseProbe_;
  std::unique_ptr<DeadlineProbe> redisProbe_;
  std::mutex mu_;
  bool lastReady_ = true;
};

}  // namespace ops
