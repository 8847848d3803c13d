#include "modules/accounts/sys_user_controller.hpp"

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "docs/route_errors.hpp"
#include "middleware/admin.hpp"
#include "middleware/auth.hpp"
#include "record/codec.hpp"
#include "record/text_length.hpp"
#include "web/binding.hpp"

namespace modules::accounts {

namespace {

constexpr const char* kTag = "用户管理";
constexpr const char* kPageModel = "controller.SysUserPage";
constexpr const char* kFieldsModel = "controller.UpdateFieldsRequest";

std::string UserModel() {
  return std::string(accounts::SysUser::Describe().model);
}

void RegisterModels() {
  docs::RegisterRecordModel<accounts::SysUser>();
  docs::RegisterRecordModel<CreateSysUserRequest>();
  docs::RegisterRecordModel<UpdatePasswordRequest>();
  docs::RegisterModel(kPageModel,
                      R"({"type":"object","properties":{"list":{"type":"array","items":)"
                      R"({"$ref":"#/definitions/)" +
                          UserModel() +
                          R"("}},"total":{"type":"integer"},"page":{"type":"integer"},)"
                          R"("size":{"type":"integer"}}})");
  docs::RegisterModel(kFieldsModel, R"({"type":"object","description":"列名到新值的映射",)"
                                    R"("additionalProperties":true})");
}

// A stored change whose sessions could not be ended is the session store's fault: 503.
void AnswerFailure(web::Context& c, int status, const base::Error& error) {
  if (error.message == accounts::kSessionsNotRevoked) status = 503;
  common::Error(c, status, error);
}

// 400 "校验失败: ..." when stored text is longer than its column.
bool RefuseTooLong(web::Context& c, const base::Status& lengths) {
  if (lengths) return false;
  common::Error(c, 400, "校验失败: " + lengths.error().message);
  return true;
}

// The token the request came with: a password change keeps this one session.
std::string CallerToken(const web::Context& c) {
  return middleware::BearerToken(c.header("Authorization"));
}

web::ParamDoc IdParam() {
  return {"id", "path", "string", true, "", "用户ID"};
}

web::RouteDoc Doc(std::string summary, std::vector<web::ParamDoc> params, std::string body,
                  std::string response) {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = std::move(summary);
  doc.params = std::move(params);
  doc.bodyModel = std::move(body);
  doc.responseModel = std::move(response);
  doc.errorStatuses = docs::UsualErrorStatuses(doc);
  return doc;
}

}  // namespace

const record::Description<CreateSysUserRequest>& CreateSysUserRequest::Describe() {
  // The account's own description with its members re-aimed at this record, plus the
  // initial password; hash and salt stay out as they have no JSON key.
  static const record::Description<CreateSysUserRequest> d = [] {
    record::Description<CreateSysUserRequest> out{"controller.CreateSysUserRequest", "", {}};
    for (const auto& f : accounts::SysUser::Describe().fields) {
      if (f.json.empty()) continue;
      auto rebased = record::Rebase<CreateSysUserRequest>(f);
      rebased.column = {};
      rebased.insertDefault = {};
      out.fields.push_back(std::move(rebased));
    }
    out.fields.push_back({"Password",
                          {},
                          "password",
                          &CreateSysUserRequest::InitialPassword,
                          {},
                          "初始密码",
                          record::FieldFlags{.required = true, .secret = true}});
    return out;
  }();
  return d;
}

const record::Description<UpdatePasswordRequest>& UpdatePasswordRequest::Describe() {
  using F = record::Field<UpdatePasswordRequest>;
  constexpr record::FieldFlags kRequired{.required = true};
  static const record::Description<UpdatePasswordRequest> d{
      "controller.UpdatePasswordRequest",
      "",
      {
          F{"OldPassword",
            "",
            "oldPassword",
            &UpdatePasswordRequest::OldPassword,
            {},
            "原密码",
            kRequired},
          F{"NewPassword",
            "",
            "newPassword",
            &UpdatePasswordRequest::NewPassword,
            {},
            "新密码",
            kRequired},
      }};
  return d;
}

void SysUserController::RegisterRoutes(web::RouterGroup& api) {
  RegisterModels();
  auto users = api.group("/sys-users", {middleware::AdminMiddleware()});
  users.GET(
      "", [this](web::Context& c) { List(c); },
      Doc("获取用户列表",
          {{"page", "query", "integer", false, "1", "页码"},
           {"size", "query", "integer", false, "10", "每页数量"}},
          "", kPageModel));
  users.GET(
      "/:id", [this](web::Context& c) { GetByID(c); },
      Doc("获取单个用户", {IdParam()}, "", UserModel()));
  users.POST(
      "", [this](web::Context& c) { Create(c); },
      Doc("创建用户", {}, std::string(CreateSysUserRequest::Describe().model), UserModel()));
  users.PUT(
      "/:id", [this](web::Context& c) { Update(c); },
      Doc("更新用户", {IdParam()}, UserModel(), UserModel()));
  users.PATCH(
      "/:id", [this](web::Context& c) { UpdateFields(c); },
      Doc("动态字段更新", {IdParam()}, kFieldsModel, ""));
  users.DELETE(
      "/:id", [this](web::Context& c) { Delete(c); }, Doc("删除用户", {IdParam()}, "", ""));
  // Not only administrators: a user may change its own password.
  auto ownOrAdmin = api.group("/sys-users", {middleware::AdminOrSelfMiddleware("id")});
  ownOrAdmin.PUT(
      "/:id/password", [this](web::Context& c) { UpdatePassword(c); },
      Doc("修改密码", {IdParam()}, std::string(UpdatePasswordRequest::Describe().model), ""));
}

void SysUserController::List(web::Context& c) {
  const long long page = web::QueryInt(c, "page", "1");
  const long long size = web::QueryInt(c, "size", "10");
  auto result = service_.List(page, size);
  if (!result) {
    common::Error(c, 500, result.error());
    return;
  }
  common::SuccessPage(c, common::RawJson{record::ToJson(result->list)}, result->total, page, size);
}

void SysUserController::GetByID(web::Context& c) {
  auto user = service_.GetByID(c.param("id"));
  if (!user) {
    common::Error(c, 404, "未找到", user.error());
    return;
  }
  common::Success(c, *user);
}

void SysUserController::Create(web::Context& c) {
  CreateSysUserRequest req;
  if (!web::BindJson(c, req)) {
    common::Error(c, 400, "参数错误");
    return;
  }
  if (RefuseTooLong(c, record::CheckTextLengths(req))) return;
  accounts::SysUser user = req;  // the account members; the hash replaces the clear password
  user.Password = req.InitialPassword;
  user.CreateBy = common::GetLoginUserID(c);
  if (auto st = service_.Create(user); !st) {
    common::Error(c, 500, st.error());
    return;
  }
  common::Success(c, user);
}

void SysUserController::Update(web::Context& c) {
  accounts::SysUser user;
  if (!web::BindJson(c, user)) {
    common::Error(c, 400, "参数错误");
    return;
  }
  if (RefuseTooLong(c, record::CheckTextLengths(user))) return;
  user.ID = c.param("id");
  user.UpdateBy = common::GetLoginUserID(c);
  if (auto st = service_.Update(user); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c, user);
}

void SysUserController::UpdateFields(web::Context& c) {
  auto fields = web::BindJsonMap(c);
  if (!fields) {
    common::Error(c, 400, "参数错误");
    return;
  }
  if (RefuseTooLong(c, record::CheckColumnTextLengths<accounts::SysUser>(*fields))) return;
  if (auto st = service_.UpdateFields(c.param("id"), *fields, CallerToken(c)); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c);
}

void SysUserController::Delete(web::Context& c) {
  if (auto st = service_.Delete(c.param("id")); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c);
}

void SysUserController::UpdatePassword(web::Context& c) {
  UpdatePasswordRequest req;
  if (!web::BindJson(c, req)) {
    common::Error(c, 400, "参数错误");
    return;
  }
  if (auto st =
          service_.UpdatePassword(c.param("id"), req.OldPassword, req.NewPassword, CallerToken(c));
      !st) {
    AnswerFailure(c, 400, st.error());
    return;
  }
  common::Success(c);
}

std::unique_ptr<SysUserController> NewSysUserController(db::Database& db,
                                                        const common::SessionStore& sessions) {
  return std::make_unique<SysUserController>(accounts::NewSysUserService(db, sessions));
}

}  // namespace modules::accounts
