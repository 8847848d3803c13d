#include "modules/accounts/auth_handlers.hpp"

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "middleware/auth.hpp"
#include "record/nested.hpp"
#include "web/binding.hpp"

namespace modules::accounts {

const record::Description<LoginRequest>& LoginRequest::Describe() {
  using F = record::Field<LoginRequest>;
  constexpr record::FieldFlags kRequired{.required = true};
  static const record::Description<LoginRequest> d{
      "controller.LoginRequest",
      "",
      {
          F{"Username", "", "username", &LoginRequest::Username, {}, "登录账号", kRequired},
          F{"Password", "", "password", &LoginRequest::Password, {}, "密码", kRequired},
      }};
  return d;
}

const record::Description<UserLoginRequest>& UserLoginRequest::Describe() {
  static const record::Description<UserLoginRequest> d = [] {
    record::Description<UserLoginRequest> out{"controller.UserLoginRequest", "",
                                              record::InheritAll<UserLoginRequest, LoginRequest>()};
    out.fields.front().description = "手机号";
    return out;
  }();
  return d;
}

const record::Description<LoginResponse>& LoginResponse::Describe() {
  using F = record::Field<LoginResponse>;
  static const record::Description<LoginResponse> d{
      "controller.LoginResponse",
      "",
      {
          F{"Token", "", "token", &LoginResponse::Token, {}, "登录令牌"},
          F{"User", "", "user", record::Nest(&LoginResponse::User)},
      }};
  return d;
}

void HandleLogin(web::Context& c, const accounts::LoginService& service, LoginOperation login,
                 int failureStatus) {
  LoginRequest req;
  if (!web::BindJson(c, req)) {
    common::Error(c, 400, "用户名和密码不能为空");
    return;
  }
  auto result = (service.*login)(req.Username, req.Password);
  if (!result) {
    common::Error(c, failureStatus, result.error());
    return;
  }
  common::Success(c, LoginResponse{std::move(result->token), std::move(result->user)});
}

void HandleLogout(web::Context& c, const accounts::LoginService& service) {
  // The outcome does not matter to the client: an unknown token is as good as logged out.
  (void)service.Logout(middleware::BearerToken(c.header("Authorization")));
  common::Success(c);
}

void HandleUserInfo(web::Context& c) {
  const auto user = common::GetLoginUser(c);
  if (!user) {
    common::Error(c, 401, "未登录");
    return;
  }
  common::Success(c, *user);
}

void RegisterLoginExamples() {
  docs::RegisterModelExample(std::string(LoginRequest::Describe().model),
                             R"({"username":"admin","password":"your-password"})");
  docs::RegisterModelExample(std::string(UserLoginRequest::Describe().model),
                             R"({"username":"13900000001","password":"your-password"})");
}

}  // namespace modules::accounts
