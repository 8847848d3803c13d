/*
 * Binds the student login, logout and current-user routes to the handlers in the system controller
 * namespace. The route lambdas capture `this`, so the controller has to stay alive as long as its
 * routes can be called. This class supplies the paths, the documentation tag, the login method and
 * its refusal status, and leaves the request handling to those shared functions.
 */
#include "modules/user/controller/auth_controller.hpp"

#include "modules/system/controller/auth_handlers.hpp"

namespace modules::user::controller {

namespace {
namespace auth = system::controller;
constexpr const char* kTag = "认证";
}  // namespace

void AuthController::RegisterRoutes(web::RouterGroup& api) {
  auth::RegisterAuthModels();
  api.POST(
      "/user/auth/login", [this](web::Context& c) { Login(c); },
      auth::LoginDoc(kTag, "用户登录", auth::kUserLoginRequestModel, 400));
  api.POST(
      "/user/auth/logout", [this](web::Context& c) { Logout(c); },
      auth::LogoutDoc(kTag, "用户登出"));
  api.GET(
      "/user/auth/info", [this](web::Context& c) { GetUserInfo(c); },
      auth::UserInfoDoc(kTag, "获取当前登录用户信息"));
}

void AuthController::Login(web::Context& c) {
  // The member pointer selects the phone-number login instead of SysLogin. The 400 is also given
  // to LoginDoc above, so change both together.
  auth::HandleLogin(c, service_, &system::service::LoginService::Login, 400);
}

void AuthController::Logout(web::Context& c) {
  auth::HandleLogout(c, service_);
}

void AuthController::GetUserInfo(web::Context& c) {
  auth::HandleUserInfo(c);
}

std::unique_ptr<AuthController> NewAuthController(db::Database& db,
                                                  const common::SessionStore& sessions) {
  return std::make_unique<AuthController>(
      system::service::LoginService(system::mapper::NewSysUserMapper(db), sessions));
}

}  // namespace modules::user::controller
