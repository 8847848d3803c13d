#pragma once
// The login, logout and current-user handlers shared by the administrator and the student
// authentication controllers; they differ only in the login operation and its failure status.
#include <string>
#include <string_view>

#include "common/login_user.hpp"
#include "modules/accounts/login_service.hpp"
#include "record/description.hpp"
#include "web/context.hpp"

namespace modules::accounts {

// Body of both login routes; students put their phone number into `username`.
struct LoginRequest {
  std::string Username;
  std::string Password;

  static const record::Description<LoginRequest>& Describe();
};

// The student login's body as its route documents it: the same members, the account named by
// the phone number.
struct UserLoginRequest : LoginRequest {
  static const record::Description<UserLoginRequest>& Describe();
};

// {"token":...,"user":LoginUser}: the answer to a login.
struct LoginResponse {
  std::string Token;
  common::LoginUser User;

  static const record::Description<LoginResponse>& Describe();
};

// What a refused login answers, as the login routes document it.
inline constexpr std::string_view kRefusedLoginMessage = "用户名或密码错误";

using LoginOperation = base::Result<accounts::LoginResult> (accounts::LoginService::*)(
    const std::string&, const std::string&) const;

// 400 "用户名和密码不能为空" for a bad body; a refused login answers `failureStatus` with the
// service's message; success gives a LoginResponse.
void HandleLogin(web::Context& c, const accounts::LoginService& service, LoginOperation login,
                 int failureStatus);
// Ends the session of the request's token; always answers success.
void HandleLogout(web::Context& c, const accounts::LoginService& service);
// The LoginUser snapshot the guard put into the context; 401 "未登录" without one.
void HandleUserInfo(web::Context& c);

// The examples the API description shows of the two login bodies.
void RegisterLoginExamples();

}  // namespace modules::accounts
