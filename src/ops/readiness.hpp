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
};

class Readiness {
 public:
  Readiness(const config::DatabaseConfig& database, const config::RedisConfig& redis);
  ~Readiness();
  Readiness(const Readiness&) = delete;
  Readiness& operator=(const Readiness&) = delete;

  // Pings both stores at once and waits for them until `timeout`. A change of readiness is
  // logged (not every probe: a balancer asks every few seconds).
  ReadinessReport check(std::chrono::milliseconds timeout = std::chrono::seconds(1));

 private:
  std::unique_ptr<db::Database> database_;
  std::unique_ptr<cache::Redis> redis_;
  // After the handles: the probes' threads end before the handles close.
  std::unique_ptr<DeadlineProbe> databaseProbe_;
  std::unique_ptr<DeadlineProbe> redisProbe_;
  std::mutex mu_;
  bool lastReady_ = true;
};

}  // namespace ops
