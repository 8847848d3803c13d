#pragma once
// The service's side of the metrics: counting requests, sampling the stores' clients, and
// GET /metrics in the Prometheus text format (served by our own server).
#include "base/result.hpp"
#include "config/config.hpp"
#include "web/engine.hpp"

namespace db {
class Database;
}
namespace cache {
class Redis;
}

namespace ops {

// Counts every request by route pattern, method and status, and times it by route pattern.
web::Handler MetricsMiddleware();

// Samples the request pool (connections in use and idle) and the Redis client's failures when
// the metrics are collected. Both must stay alive while the server serves.
void WatchStores(const db::Database& database, const cache::Redis& redis);

// GET /metrics when metrics.enable is on, behind basic authentication when metrics.user is
// set. Fails when a user is set without a password.
base::Status RegisterMetricsRoute(web::RouterGroup& root, const config::MetricsConfig& c);

}  // namespace ops
