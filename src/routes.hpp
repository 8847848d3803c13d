#pragma once
// The "/api" group: the three guards and the fifteen controllers, in their fixed order.
#include <memory>
#include <vector>

#include "cache/redis.hpp"
#include "common/session_store.hpp"
#include "db/database.hpp"
#include "web/engine.hpp"

namespace app {

// Keeps the session store and the controllers alive for the life of the process (handlers
// refer to them).
struct Controllers {
  std::shared_ptr<const common::SessionStore> sessions;
  std::vector<std::shared_ptr<void>> all;
};

// Everything registered runs on `db` and `redis`, which must outlive the routes.
Controllers RegisterApi(web::RouterGroup& api, db::Database& db, cache::Redis& redis);

}  // namespace app
