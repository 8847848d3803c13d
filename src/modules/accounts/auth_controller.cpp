#include "modules/accounts/auth_controller.hpp"

#include "modules/accounts/auth_handlers.hpp"
#include "web/route_builder.hpp"

namespace modules::accounts {

namespace {
constexpr const char* kTag = "认证";
// An administrator's wrong name or password.
constexpr int kRefusedStatus = 401;
}  // namespace

void AuthController::RegisterRoutes(web::RouterGroup& api) {
  RegisterLoginExamples();
  api.add(web::Route::Post("/sys/auth/login")
              .doc(kTag, "Sys用户登录")
              .body<LoginRequest>()
              .answer<LoginResponse>()
              .error(kRefusedStatus, kRefusedLoginMessage)
              .open()
              .handle([this](web::Context& c) { SysLogin(c); }));
  api.add(
      web::Route::Post("/sys/auth/logout").doc(kTag, "Sys用户登出").handle([this](web::Context& c) {
        Logout(c);
      }));
  api.add(web::Route::Get("/sys/auth/info")
              .doc(kTag, "Sys获取当前登录用户信息")
              .answer<common::LoginUser>()
              .answeredFromTheRequest()
              .handle([this](web::Context& c) { GetUserInfo(c); }));
}

void AuthController::SysLogin(web::Context& c) {
  HandleLogin(c, service_, &accounts::LoginService::SysLogin, kRefusedStatus);
}

void AuthController::Logout(web::Context& c) {
  HandleLogout(c, service_);
}

void AuthController::GetUserInfo(web::Context& c) {
  HandleUserInfo(c);
}

std::unique_ptr<AuthController> NewAuthController(db::Database& db,
                                                  const common::SessionStore& sessions) {
  return std::make_unique<AuthController>(
      accounts::LoginService(accounts::NewSysUserMapper(db), sessions));
}

}  // namespace modules::accounts
