/*
 * Connects the server to the shared metrics registry: the middleware records each request as it
 * finishes, WatchStores registers callbacks that read the pool and Redis client, and the route
 * returns the collected text. The callbacks keep references, not copies, of both clients.
 */
#include "ops/metrics_routes.hpp"

#include <chrono>

#include "cache/redis.hpp"
#include "common/metrics.hpp"
#include "db/database.hpp"
#include "web/middleware.hpp"

namespace ops {

web::Handler MetricsMiddleware() {
  return [](web::Context& c) {
    const auto start = std::chrono::steady_clock::now();
    // The rest of the chain runs first, so the status code is the one it set and the elapsed time
    // covers its work.
    c.next();
    common::metrics::ObserveRequest(c.method(), c.fullPath(), c.statusCode(),
                                    std::chrono::steady_clock::now() - start);
  };
}

void WatchStores(const db::Database& database, const cache::Redis& redis) {
  using common::metrics::Kind;
  constexpr const char* kPool = "artadvisor_db_pool_connections";
  constexpr const char* kPoolHelp = "Connections of the database pool by state (in_use, idle)";
  // In use is derived as open minus idle: 10 open with 4 idle gives 6.
  common::metrics::AddSampled({kPool, kPoolHelp, Kind::Gauge, "state", "in_use", [&database] {
                                 return static_cast<double>(database.openConnections() -
                                                            database.idleConnections());
                               }});
  common::metrics::AddSampled({kPool, kPoolHelp, Kind::Gauge, "state", "idle", [&database] {
                                 return static_cast<double>(database.idleConnections());
                               }});
  common::metrics::AddSampled(
      {"artadvisor_redis_errors_total",
       "Redis commands that failed: unreachable, too slow, or answered with an error",
       Kind::Counter, "", "", [&redis] { return static_cast<double>(redis.failures()); }});
}

base::Status RegisterMetricsRoute(web::RouterGroup& root, const config::MetricsConfig& c) {
  // Switched off counts as success, and no route is added.
  if (!c.Enable) return {};
  // Stays empty when no user is set, so the group then adds no login step.
  web::HandlerChain guard;
  if (!c.User.empty()) {
    // Checked before the group is created, so a failure leaves no route behind.
    if (c.Password.empty()) return base::Fail("metrics.password 不能为空 (metrics.user 已设置)");
    guard.push_back(web::BasicAuth(c.User, c.Password));
  }
  auto group = root.group("/", std::move(guard));
  // Inside the handler, c is the request context and hides the config parameter of the same name.
  group.GET("/metrics", [](web::Context& c) {
    c.setHeader("Cache-Control", "no-store");
    c.data(200, "text/plain; version=0.0.4; charset=utf-8", common::metrics::CollectText());
  });
  return {};
}

}  // namespace ops
