/*
 * Sets up the API group: puts three middlewares on it, then builds the controllers and registers
 * their routes one at a time. One session store goes to the auth middleware and the account
 * controllers, and one score service to those that need active scores. Ownership of the store and
 * of each controller gathers in the returned Controllers, so the caller must hold that value for
 * as long as the routes can be called.
 */
#include "routes.hpp"

#include "middleware/admin.hpp"
#include "middleware/auth.hpp"
#include "middleware/ratelimit.hpp"
#include "middleware/security.hpp"
#include "modules/accounts/auth_controller.hpp"
#include "modules/accounts/caching_session_store.hpp"
#include "modules/accounts/student_auth_controller.hpp"
#include "modules/accounts/sys_user_controller.hpp"
#include "modules/admissions/resource_controllers.hpp"
#include "modules/forms/volunteer_controller.hpp"
#include "modules/recommend/major_eligibility_controller.hpp"
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/score_simulate_controller.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/scores/province_catalog_controller.hpp"
#include "modules/scores/user_score_controller.hpp"

namespace app {
namespace {

// Each constructor runs immediately before its registration; the controller then lives as long
// as the process, since its handlers refer to it.
template <typename T>
void Register(Controllers& out, std::unique_ptr<T> controller, web::RouterGroup& api) {
  // Has to come before the move below, which leaves `controller` null. The move hands over
  // ownership only: the object keeps its address, so references taken by the handlers stay valid.
  controller->RegisterRoutes(api);
  // Going through shared_ptr<T> records how to delete a T, so the right destructor still runs when
  // the vector holds it as shared_ptr<void>.
  out.all.push_back(std::shared_ptr<T>(std::move(controller)));
}

}  // namespace

Controllers RegisterApi(web::RouterGroup& api, db::Database& db, cache::Redis& redis) {
  Controllers out;
  // The store lives on the heap, so the `sessions` reference below still points to it after `out`
  // is returned.
  out.sessions = std::make_shared<const modules::accounts::CachingSessionStore>(redis);
  const common::SessionStore& sessions = *out.sessions;
  namespace zq = modules::admissions;

  api.use(middleware::SecurityMiddleware());
  api.use(middleware::RateLimitMiddleware(redis));
  api.use(middleware::AuthMiddleware(sessions));
  middleware::WarnIfNoAdmins();

  Register(out, modules::accounts::NewAuthController(db, sessions), api);
  Register(out, modules::accounts::NewSysUserController(db, sessions), api);
  // The seven table controllers come from one factory and differ only in the type argument; they
  // get the database but neither sessions nor the score service.
  Register(out, zq::NewResourceController<zq::ZqSchoolMajorController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqHistoryMajorEnrollController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqCalculationMajorController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqUserScoreController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqVolunteerController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqVolunteerRecordController>(db), api);
  Register(out, zq::NewResourceController<zq::ZqProvinceRuleController>(db), api);
  // One score service for every feature that reads a student's active score: what it remembers
  // of them is the same for all.
  const auto scores = std::make_shared<const modules::scores::UserScoreService>(
      modules::scores::NewUserScoreService(db, redis));
  Register(out, modules::scores::NewUserScoreController(db, scores), api);
  Register(out, modules::scores::NewProvinceCatalogController(db), api);
  Register(out, modules::accounts::NewStudentAuthController(db, sessions), api);
  Register(out, modules::recommend::NewUserMajorController(db, scores), api);
  Register(out, modules::recommend::NewMajorExplainController(db, scores), api);
  Register(out, modules::recommend::NewMajorEligibilityController(db, scores), api);
  Register(out, modules::recommend::NewScoreSimulateController(db), api);
  Register(out, modules::forms::NewVolunteerController(db, scores), api);
  return out;
}

}  // namespace app
