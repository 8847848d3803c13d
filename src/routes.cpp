/*
 * Builds the API route group: it creates the Redis-backed session store, installs the middlewares
 * on the group, then constructs the controllers one by one and registers their routes. The
 * returned Controllers owns the store and the controllers, while the database and the Redis client
 * stay the caller's. Since handlers refer to these objects, the caller must hold the result for as
 * long as requests can be served.
 */
#include "routes.hpp"

#include "middleware/admin.hpp"
#include "middleware/auth.hpp"
#include "middleware/ratelimit.hpp"
#include "middleware/security.hpp"
#include "modules/system/controller/auth_controller.hpp"
#include "modules/system/controller/sys_user_controller.hpp"
#include "modules/system/service/redis_session_store.hpp"
#include "modules/user/controller/auth_controller.hpp"
#include "modules/user/controller/major_explain_controller.hpp"
#include "modules/user/controller/score_simulate_controller.hpp"
#include "modules/user/controller/user_major_controller.hpp"
#include "modules/user/controller/user_score_controller.hpp"
#include "modules/user/controller/volunteer_controller.hpp"
#include "modules/zq/controller/resource_controllers.hpp"

namespace app {
namespace {

// Each constructor runs immediately before its registration; the controller then lives as long
// as the process, since its handlers refer to it.
template <typename T>
void Register(Controllers& out, std::unique_ptr<T> controller, web::RouterGroup& api) {
  // Moving ownership into `all` afterwards leaves the controller at the same address, so what its
  // handlers refer to stays valid.
  controller->RegisterRoutes(api);
  // A shared_ptr<void> made from a shared_ptr<T> keeps T's deleter, so controllers of unrelated
  // types can share one vector and still be destroyed properly.
  out.all.push_back(std::shared_ptr<T>(std::move(controller)));
}

}  // namespace

Controllers RegisterApi(web::RouterGroup& api, db::Database& db, cache::Redis& redis) {
  Controllers out;
  out.sessions = std::make_shared<const modules::system::service::RedisSessionStore>(redis);
  // The store sits on the heap, so this reference stays good after `out` is returned.
  const common::SessionStore& sessions = *out.sessions;
  namespace zq = modules::zq::controller;

  // The guards go on the group before any controller adds a route to it.
  api.use(middleware::SecurityMiddleware());
  api.use(middleware::RateLimitMiddleware(redis));
  api.use(middleware::AuthMiddleware(sessions));
  middleware::WarnIfNoAdmins();

  Register(out, modules::system::controller::NewAuthController(db, sessions), api);
  Register(out, modules::system::controller::NewSysUserController(db, sessions), api);
  Register(out, zq::NewResourceController<zq::ZqSchoolMajorController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqHistoryMajorEnrollController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqCalculationMajorController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqUserScoreController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqVolunteerController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqVolunteerRecordController>(db), api);
  Register(out, modules::user::controller::NewUserScoreController(db, redis), api);
  Register(out, modules::user::controller::NewAuthController(db, sessions), api);
  Register(out, modules::user::controller::NewUserMajorController(db, redis), api);
  Register(out, modules::user::controller::NewMajorExplainController(db, redis), api);
  Register(out, modules::user::controller::NewScoreSimulateController(db), api);
  Register(out, modules::user::controller::NewVolunteerController(db, redis), api);
  return out;
}

}  // namespace app
