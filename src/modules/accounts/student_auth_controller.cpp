#include "modules/accounts/student_auth_controller.hpp"

#include "modules/accounts/auth_handlers.hpp"

namespace modules::accounts {

namespace {
namespace auth = accounts;
constexpr const char* kTag = "认证";
}  // namespace

void StudentAuthController::RegisterRoutes(web::RouterGroup& api) {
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

void StudentAuthController::Login(web::Context& c) {
  auth::HandleLogin(c, service_, &accounts::LoginService::Login, 400);
}

void StudentAuthController::Logout(web::Context& c) {
  auth::HandleLogout(c, service_);
}

void StudentAuthController::GetUserInfo(web::Context& c) {
  auth::HandleUserInfo(c);
}

std::unique_ptr<StudentAuthController> NewStudentAuthController(
    db::Database& db, const common::SessionStore& sessions) {
  return std::make_unique<StudentAuthController>(
      accounts::LoginService(accounts::NewSysUserMapper(db), sessions));
}

}  // namespace modules::accounts
