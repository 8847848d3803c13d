#pragma once
// Where integration and e2e tests find the repository, the built binary and the test services.
// scripts/test exports ARTADVISOR_ROOT and ARTADVISOR_TEST_CONFIG; without them (a test binary run
// by hand) the source tree known at build time is used. The services themselves are started by
// `scripts/services start test`.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "cache/redis.hpp"
#include "config/config.hpp"
#include "config/connections.hpp"
#include "db/database.hpp"

namespace test_support {

inline std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return (value != nullptr && *value != '\0') ? std::string(value) : fallback;
}

// The repository root.
inline std::string SourceDir() {
  return EnvOr("ARTADVISOR_ROOT", ARTADVISOR_SOURCE_DIR);
}

// The configuration of the test services (config/config.test.yaml).
inline std::string TestConfigPath() {
  return EnvOr("ARTADVISOR_TEST_CONFIG", SourceDir() + "/config/config.test.yaml");
}

#ifdef ARTADVISOR_BINARY
// The server binary of the current build, for e2e tests.
inline std::string BinaryPath() {
  return ARTADVISOR_BINARY;
}
#endif

// The test configuration, decoded once. A relative log.dir is taken from the repository root,
// so logs land in var/test/logs whatever directory ctest runs the test in.
inline const config::AppConfigRecord& TestConfig() {
  static const config::AppConfigRecord record = [] {
    const std::string path = TestConfigPath();
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read test configuration " + path);
    std::ostringstream text;
    text << in.rdbuf();
    auto parsed = config::ParseConfig(text.str());
    if (!parsed.ok()) {
      throw std::runtime_error("cannot decode " + path + ": " + parsed.error().message);
    }
    config::AppConfigRecord cfg = std::move(parsed).value();
    if (!cfg.Log.Dir.empty() && std::filesystem::path(cfg.Log.Dir).is_relative()) {
      cfg.Log.Dir = (std::filesystem::path(SourceDir()) / cfg.Log.Dir).string();
    }
    return cfg;
  }();
  return record;
}

struct Endpoint {
  std::string host;
  std::int64_t port = 0;
};

// The test MariaDB (database, user and password are in TestConfig().Database).
inline Endpoint MariaDbEndpoint() {
  const auto& db = TestConfig().Database;
  return {db.Host, db.Port};
}

// The test Redis, from redis.addr ("host:port").
inline Endpoint RedisEndpoint() {
  const std::string& addr = TestConfig().Redis.Addr;
  const auto colon = addr.rfind(':');
  if (colon == std::string::npos) return {addr, 6379};
  return {addr.substr(0, colon), std::stoll(addr.substr(colon + 1))};
}

// A pool on the test MariaDB as the test configuration sets it up; `adjust` changes what a test
// needs (pool limits, deadlines).
inline base::Result<std::unique_ptr<db::Database>> OpenTestDatabase(
    const std::function<void(db::Options&)>& adjust = {}, db::StatementLogger logger = {}) {
  db::Options options = config::DatabaseOptions(TestConfig().Database);
  if (adjust) adjust(options);
  return db::Database::Open(options, std::move(logger));
}

// A client of the test Redis (connections are dialled on first use).
inline std::unique_ptr<cache::Redis> OpenTestRedis() {
  return cache::Redis::Create(config::RedisOptions(TestConfig().Redis));
}

}  // namespace test_support
