#pragma once
// The login, logout and current-user handlers shared by the administrator and the student
// authentication controllers; they differ only in the login operation and its failure status.
#include <string>

#include "modules/accounts/login_service.hpp"
#include "record/description.hpp"
#include "web/context.hpp"
#include "web/route_doc.hpp"

namespace modules::accounts {

// Body of both login routes; students put their phone number into `username`.
struct LoginRequest {
  std::string Username;
  std::string Password;

  static const record::Description<LoginRequest>& Describe();
};

inline constexpr const char* kLoginResponseModel = "controller.LoginResponse";
// Both logins read a LoginRequest; each gets its own model, the student's naming the phone
// number as the account.
inline constexpr const char* kSysLoginRequestModel = "controller.LoginRequest";
inline constexpr const char* kUserLoginRequestModel = "controller.UserLoginRequest";

using LoginOperation = base::Result<accounts::LoginResult> (accounts::LoginService::*)(
    const std::string&, const std::string&) const;

// 400 "用户名和密码不能为空" for a bad body; a refused login answers `failureStatus` with the
// service's message; success gives {"token":...,"user":LoginUser}.
void HandleLogin(web::Context& c, const accounts::LoginService& service, LoginOperation login,
                 int failureStatus);
// Ends the session of the request's token; always answers success.
void HandleLogout(web::Context& c, const accounts::LoginService& service);
// The LoginUser snapshot the guard put into the context; 401 "未登录" without one.
void HandleUserInfo(web::Context& c);

// Registers the models the authentication routes refer to.
void RegisterAuthModels();
// The documentation entries of the three routes under `tag` with the given summaries; the
// login's body is `requestModel` (one of the two login request models).
// `failureStatus` answers a wrong user name or password.
web::RouteDoc LoginDoc(std::string tag, std::string summary, std::string requestModel,
                       int failureStatus);
web::RouteDoc LogoutDoc(std::string tag, std::string summary);
web::RouteDoc UserInfoDoc(std::string tag, std::string summary);

}  // namespace modules::accounts
