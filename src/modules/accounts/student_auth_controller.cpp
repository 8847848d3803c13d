/*
 * Connects the student login, logout and current-user endpoints to the shared auth handlers. The
 * methods here only pick the service call and the status of a refusal; the work is done in the
 * handlers and LoginService. The routes capture this, so the controller must stay alive as long as
 * the router can dispatch to them.
 */
#include "modules/accounts/student_auth_controller.hpp"

#include "modules/accounts/auth_handlers.hpp"
#include "web/route_builder.hpp"

namespace modules::accounts {

namespace {
namespace auth = accounts;
constexpr const char* kTag = "认证";
// A student's wrong phone number or password.
constexpr int kRefusedStatus = 400;
}  // namespace

void StudentAuthController::RegisterRoutes(web::RouterGroup& api) {
  auth::RegisterLoginExamples();
  // Login is the one route here marked open, since a caller has no session token before it.
  api.add(web::Route::Post("/user/auth/login")
              .doc(kTag, "用户登录")
              .body<auth::UserLoginRequest>()
              .answer<auth::LoginResponse>()
              .error(kRefusedStatus, auth::kRefusedLoginMessage)
              .open()
              .handle([this](web::Context& c) { Login(c); }));
  api.add(
      web::Route::Post("/user/auth/logout").doc(kTag, "用户登出").handle([this](web::Context& c) {
        Logout(c);
      }));
  api.add(web::Route::Get("/user/auth/info")
              .doc(kTag, "获取当前登录用户信息")
              .answer<common::LoginUser>()
              .answeredFromTheRequest()
              .handle([this](web::Context& c) { GetUserInfo(c); }));
}

void StudentAuthController::Login(web::Context& c) {
  // The member pointer tells the shared handler which LoginService method checks the credentials.
  auth::HandleLogin(c, service_, &accounts::LoginService::Login, kRefusedStatus);
}

void StudentAuthController::Logout(web::Context& c) {
  auth::HandleLogout(c, service_);
}

void StudentAuthController::GetUserInfo(web::Context& c) {
  auth::HandleUserInfo(c);
}

// The controller lives on the heap, so the this captured by its routes stays valid when the owning
// pointer is moved.
std::unique_ptr<StudentAuthController> NewStudentAuthController(
    db::Database& db, const common::SessionStore& sessions) {
  return std::make_unique<StudentAuthController>(
      accounts::LoginService(accounts::NewSysUserMapper(db), sessions));
}

}  // namespace modules::accounts
