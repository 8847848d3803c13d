#include "modules/accounts/auth_controller.hpp"

#include "modules/accounts/auth_handlers.hpp"

namespace modules::accounts {

namespace {
constexpr const char* kTag = "认证";
}  // namespace

void AuthController::RegisterRoutes(web::RouterGroup& api) {
  RegisterAuthModels();
  api.POST(
      "/sys/auth/login", [this](web::Context& c) { SysLogin(c); },
      LoginDoc(kTag, "Sys用户登录", kSysLoginRequestModel, 401));
  api.POST(
      "/sys/auth/logout", [this](web::Context& c) { Logout(c); }, LogoutDoc(kTag, "Sys用户登出"));
  api.GET(
      "/sys/auth/info", [this](web::Context& c) { GetUserInfo(c); },
      UserInfoDoc(kTag, "Sys获取当前登录用户信息"));
}

void AuthController::SysLogin(web::Context& c) {
  HandleLogin(c, service_, &accounts::LoginService::SysLogin, 401);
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
