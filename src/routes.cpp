#include "routes.hpp"

#include "middleware/admin.hpp"
#include "middleware/auth.hpp"
#include "middleware/ratelimit.hpp"
#include "middleware/security.hpp"
#include "modules/system/controller/auth_controller.hpp"
#include "modules/system/controller/sys_user_controller.hpp"
#include "modules/user/controller/auth_controller.hpp"
#include "modules/user/controller/user_major_controller.hpp"
#include "modules/user/controller/user_score_controller.hpp"
#include "modules/zq/controller/zq_calculation_major_controller.hpp"
#include "modules/zq/controller/zq_history_major_enroll_controller.hpp"
#include "modules/zq/controller/zq_school_major_controller.hpp"
#include "modules/zq/controller/zq_user_score_controller.hpp"
#include "modules/zq/controller/zq_volunteer_controller.hpp"
#include "modules/zq/controller/zq_volunteer_record_controller.hpp"

namespace app {
namespace {

// Each constructor runs immediately before its registration; the controller then lives as long
// as the process, since its handlers refer to it.
template <typename T>
void Register(Controllers& out, std::unique_ptr<T> controller, web::RouterGroup& api) {
  controller->RegisterRoutes(api);
  out.all.push_back(std::shared_ptr<T>(std::move(controller)));
}

}  // namespace

Controllers RegisterApi(web::RouterGroup& api) {
  api.use(middleware::SecurityMiddleware());
  api.use(middleware::RateLimitMiddleware());
  api.use(middleware::AuthMiddleware());
  middleware::WarnIfNoAdmins();

  Controllers out;
  Register(out, modules::system::controller::NewAuthController(), api);
  Register(out, modules::system::controller::NewSysUserController(), api);
  Register(out, modules::zq::controller::NewZqSchoolMajorController(), api);
  Register(out, modules::zq::controller::NewZqHistoryMajorEnrollController(), api);
  Register(out, modules::zq::controller::NewZqCalculationMajorController(), api);
  Register(out, modules::zq::controller::NewZqUserScoreController(), api);
  Register(out, modules::zq::controller::NewZqVolunteerController(), api);
  Register(out, modules::zq::controller::NewZqVolunteerRecordController(), api);
  Register(out, modules::user::controller::NewUserScoreController(), api);
  Register(out, modules::user::controller::NewAuthController(), api);
  Register(out, modules::user::controller::NewUserMajorController(), api);
  return out;
}

}  // namespace app
