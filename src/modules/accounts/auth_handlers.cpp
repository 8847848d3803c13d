#include "modules/accounts/auth_handlers.hpp"

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "docs/route_errors.hpp"
#include "middleware/auth.hpp"
#include "record/codec.hpp"
#include "web/binding.hpp"

namespace modules::accounts {

const record::Description<LoginRequest>& LoginRequest::Describe() {
  using F = record::Field<LoginRequest>;
  constexpr record::FieldFlags kRequired{.required = true};
  static const record::Description<LoginRequest> d{
      kSysLoginRequestModel,
      "",
      {
          F{"Username", "", "username", &LoginRequest::Username, {}, "登录账号", kRequired},
          F{"Password", "", "password", &LoginRequest::Password, {}, "密码", kRequired},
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
  std::string data = "{\"token\":";
  record::AppendJsonString(data, result->token);
  data += ",\"user\":";
  record::WriteJson(data, result->user);
  data += '}';
  common::Success(c, common::RawJson{std::move(data)});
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

void RegisterAuthModels() {
  docs::RegisterRecordModel<LoginRequest>();
  docs::RegisterModel(kUserLoginRequestModel,
                      R"({"type":"object","required":["username","password"],"properties":{)"
                      R"("username":{"type":"string","description":"手机号"},)"
                      R"("password":{"type":"string","description":"密码"}}})");
  docs::RegisterModelExample(std::string(LoginRequest::Describe().model),
                             R"({"username":"admin","password":"your-password"})");
  docs::RegisterModelExample(kUserLoginRequestModel,
                             R"({"username":"13900000001","password":"your-password"})");
  docs::RegisterRecordModel<common::LoginUser>();
  docs::RegisterModel(
      kLoginResponseModel,
      R"({"type":"object","properties":{"token":{"type":"string","description":"登录令牌"},)"
      R"("user":{"$ref":"#/definitions/)" +
          std::string(common::LoginUser::Describe().model) + R"("}}})");
}

web::RouteDoc LoginDoc(std::string tag, std::string summary, std::string requestModel,
                       int failureStatus) {
  web::RouteDoc doc;
  doc.tag = std::move(tag);
  doc.summary = std::move(summary);
  doc.bodyModel = std::move(requestModel);
  doc.responseModel = kLoginResponseModel;
  doc.secured = false;
  doc.errorStatuses = docs::UsualErrorStatuses(doc);
  // A wrong user name or password.
  if (failureStatus != 400) doc.errorStatuses.insert(doc.errorStatuses.begin() + 1, failureStatus);
  doc.errorMessages.emplace(failureStatus, "用户名或密码错误");
  return doc;
}

web::RouteDoc LogoutDoc(std::string tag, std::string summary) {
  web::RouteDoc doc;
  doc.tag = std::move(tag);
  doc.summary = std::move(summary);
  doc.errorStatuses = docs::UsualErrorStatuses(doc);
  return doc;
}

web::RouteDoc UserInfoDoc(std::string tag, std::string summary) {
  web::RouteDoc doc;
  doc.tag = std::move(tag);
  doc.summary = std::move(summary);
  doc.responseModel = std::string(common::LoginUser::Describe().model);
  doc.errorStatuses = docs::UsualErrorStatuses(doc);
  return doc;
}

}  // namespace modules::accounts
