/*
 * Serves account administration over HTTP: the handlers bind and check the request, hand the work
 * to SysUserService and turn its result into an answer. The create and replace bodies are SysUser
 * plus one clear-text password, and their descriptions are derived from the account's own. Input
 * is refused before the service is called, so a refused request changes nothing. Service failures
 * of the writing handlers go through AnswerFailure, which settles the status. RegisterRoutes
 * splits the routes into two groups with different access checks.
 */
#include "modules/accounts/sys_user_controller.hpp"

#include "common/context.hpp"
#include "common/page.hpp"
#include "common/paging.hpp"
#include "common/password_policy.hpp"
#include "common/response.hpp"
#include "common/write_checks.hpp"
#include "docs/models.hpp"
#include "middleware/admin.hpp"
#include "middleware/auth.hpp"
#include "record/text_length.hpp"
#include "web/binding.hpp"
#include "web/route_builder.hpp"

namespace modules::accounts {

namespace {

constexpr const char* kTag = "用户管理";
// Joins the model registered below to the PATCH route that names it as its body; both must use the
// same string.
constexpr const char* kFieldsModel = "controller.UpdateFieldsRequest";

using UserPage = common::Page<accounts::SysUser>;

// Column names to new values: any JSON values, so no record describes it.
void RegisterFieldsModel() {
  // Two adjacent raw literals form one JSON text, so the comma that ends the first is needed.
  docs::RegisterModel(kFieldsModel, R"({"type":"object","description":"列名到新值的映射",)"
                                    R"("additionalProperties":true})");
  // A new account a create takes as it stands: a password that meets the policy.
  docs::RegisterModelExample(
      std::string(CreateSysUserRequest::Describe().model),
      R"({"username":"zhangsan","realname":"张三","phone":"13800000009",)"
      R"("email":"zhangsan@example.com","sex":1,"password":"Init-pass-2026"})");
}

// A stored change whose sessions could not be ended is the session store's fault: 503.
// A refusal answers by its kind (400); a stored change whose sessions could not be ended 503.
void AnswerFailure(web::Context& c, int status, const base::Error& error) {
  // The service reports this case by its message alone, so the text is compared. A caller's 500,
  // or the 400 of UpdatePassword, becomes 503 here.
  if (error.message == accounts::kSessionsNotRevoked) status = 503;
  // A refusal carries its own status, so the one passed in counts only for other errors.
  if (error.refusal()) return common::Error(c, error);
  common::Error(c, status, error);
}

// The token the request came with: a password change keeps this one session.
// A new password must meet the policy; true when the request was refused for it.
bool RefuseWeakPassword(web::Context& c, std::string_view password) {
  // An empty optional means the password is accepted. When this returns true the answer is already
  // written, and the handler must return without writing another.
  const auto refusal = common::PasswordPolicyRefusal(password);
  if (refusal) common::Error(c, 400, *refusal);
  return refusal.has_value();
}

// Documentation text for the routes below; the message a client really gets comes from
// PasswordPolicyRefusal.
constexpr const char* kPolicyExample = "密码长度至少8位，且包含字母、数字、符号中的两种";

// Takes the token from the Authorization header, so that the service can spare this session when
// it ends the account's others.
std::string CallerToken(const web::Context& c) {
  return middleware::BearerToken(c.header("Authorization"));
}

// Shared by the routes with an id in their path; the name must match the ":id" segment.
web::Param IdParam() {
  return web::PathParam<std::string>("id", "用户ID");
}

}  // namespace

namespace {

// The account's own description with its members re-aimed at the request record, plus one
// password in clear; hash and salt stay out as they have no JSON key.
template <typename R>
record::Description<R> AccountBody(std::string_view model, record::Field<R> password) {
  // The table name is empty because a request body is not stored as such. R has to derive from
  // SysUser, so that a pointer to an account member can also be applied to R.
  record::Description<R> out{model, "", {}};
  for (const auto& f : accounts::SysUser::Describe().fields) {
    // Drops Password and Salt. Of the 32 account fields 30 remain, and the clear password added at
    // the end makes 31.
    if (f.json.empty()) continue;
    auto rebased = record::Rebase<R>(f);
    // The copy keeps key and label but loses its column and insert default, which only matter to
    // the stored record.
    rebased.column = {};
    rebased.insertDefault = {};
    out.fields.push_back(std::move(rebased));
  }
  out.fields.push_back(std::move(password));
  return out;
}

}  // namespace

// The password is bound to InitialPassword, not to the inherited Password member that holds the
// hash. Its JSON key "password" is free because the account's own Password has none.
const record::Description<CreateSysUserRequest>& CreateSysUserRequest::Describe() {
  static const auto d = AccountBody<CreateSysUserRequest>(
      "controller.CreateSysUserRequest", {"Password",
                                          {},
                                          "password",
                                          &CreateSysUserRequest::InitialPassword,
                                          {},
                                          "初始密码",
                                          record::FieldFlags{.required = true, .secret = true}});
  return d;
}

// NewPassword is not marked required here, since whether it is needed depends on whether the user
// name changes. The service can judge that; a description of the body cannot.
const record::Description<ReplaceSysUserRequest>& ReplaceSysUserRequest::Describe() {
  static const auto d = AccountBody<ReplaceSysUserRequest>(
      "controller.ReplaceSysUserRequest",
      {"NewPassword",
       {},
       "newPassword",
       &ReplaceSysUserRequest::NewPassword,
       {},
       "新密码(明文)；修改用户名时必填，不改用户名时可不填(密码不变)",
       record::FieldFlags{.secret = true}});
  return d;
}

// Holds just the new password, as an administrator resets it without knowing the old one.
const record::Description<ResetPasswordRequest>& ResetPasswordRequest::Describe() {
  static const record::Description<ResetPasswordRequest> d{
      "controller.ResetPasswordRequest",
      "",
      {record::Field<ResetPasswordRequest>{"NewPassword",
                                           "",
                                           "newPassword",
                                           &ResetPasswordRequest::NewPassword,
                                           {},
                                           "新密码",
                                           record::FieldFlags{.required = true, .secret = true}}}};
  return d;
}

// Both passwords are required: the old one proves that the caller knows the account's current
// password.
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

// The handlers capture this, so the controller must outlive the router's use of these routes. The
// error entries describe possible answers for the documentation; the handlers and the service
// produce the real ones.
void SysUserController::RegisterRoutes(web::RouterGroup& api) {
  RegisterFieldsModel();
  using accounts::SysUser;
  // The administrator check belongs to the group, so a route added to users gets it without naming
  // it.
  auto users = api.group("/sys-users", {middleware::AdminMiddleware()});
  users.add(web::Route::Get("")
                .doc(kTag, "获取用户列表")
                .params(common::PagingParams())
                .param(web::QueryParam<std::string>("keyword", "用户名、姓名或电话包含的文字")
                           .example("admin"))
                .answer<UserPage>()
                .handle([this](web::Context& c) { List(c); }));
  users.add(web::Route::Get("/:id")
                .doc(kTag, "获取单个用户")
                .param(IdParam())
                .answer<SysUser>()
                .handle([this](web::Context& c) { GetByID(c); }));
  users.add(web::Route::Post("")
                .doc(kTag, "创建用户")
                .body<CreateSysUserRequest>()
                .error(400, "参数错误")
                .error(400, "用户名不能为空")
                .error(400, kPolicyExample)
                .error(400, std::string(kUsernameTaken))
                .answer<SysUser>()
                .handle([this](web::Context& c) { Create(c); }));
  users.add(web::Route::Put("/:id")
                .doc(kTag, "更新用户")
                .unknownIdAnswer(web::Route::kReplaceCreatesUnknownId)
                .param(IdParam())
                .body<ReplaceSysUserRequest>()
                .error(400, std::string(kUsernameTaken))
                .error(400, std::string(kRenameNeedsPassword))
                .answer<SysUser>()
                .handle([this](web::Context& c) { Update(c); }));
  users.add(web::Route::Patch("/:id")
                .doc(kTag, "动态字段更新")
                .unknownIdAnswer(web::Route::kUpdateIgnoresUnknownId)
                .param(IdParam())
                .body(kFieldsModel)
                .error(400, "参数错误: 未知字段 nosuchcolumn")
                .error(400, std::string(kUsernameTaken))
                .error(400, std::string(kRenameNeedsPassword))
                .handle([this](web::Context& c) { UpdateFields(c); }));
  users.add(web::Route::Delete("/:id")
                .doc(kTag, "删除用户")
                .unknownIdAnswer(web::Route::kDeleteIgnoresUnknownId)
                .param(IdParam())
                .handle([this](web::Context& c) { Delete(c); }));
  // Not only administrators: a user may change its own password.
  users.add(web::Route::Put("/:id/reset-password")
                .doc(kTag, "重置密码(管理员设置新密码，无需原密码；该账号的所有会话随之结束)")
                .param(IdParam())
                .body<ResetPasswordRequest>()
                .error(400, kPolicyExample)
                .error(404, "用户不存在")
                .handle([this](web::Context& c) { ResetPassword(c); }));
  // A second group on the same prefix, because routes in users would demand an administrator. The
  // argument "id" names the path parameter that is compared with the caller, so the route below
  // must keep calling it ":id".
  auto ownOrAdmin = api.group("/sys-users", {middleware::AdminOrSelfMiddleware("id")});
  ownOrAdmin.add(web::Route::Put("/:id/password")
                     .doc(kTag, "修改密码")
                     .unknownIdAnswer("ID 不存在时答 400 “用户不存在”")
                     .param(IdParam())
                     .error(400, "用户不存在")
                     .error(400, "原密码错误")
                     .error(400, kPolicyExample)
                     .body<UpdatePasswordRequest>()
                     .handle([this](web::Context& c) { UpdatePassword(c); }));
}

// The keyword is passed on as it came; an empty one means no filter.
void SysUserController::List(web::Context& c) {
  // The paging is capped before the query, and the same values are echoed in the answer, so a
  // client that asked for too much sees the page size really used.
  const auto paging = common::CappedPaging(common::ReadPaging(c));
  auto result = service_.List(paging.page, paging.size, c.query("keyword"));
  if (!result) {
    common::Error(c, 500, result.error());
    return;
  }
  common::Success(c, UserPage{std::move(result->list), result->total, paging.page, paging.size});
}

void SysUserController::GetByID(web::Context& c) {
  auto user = service_.GetByID(c.param("id"));
  if (!user) {
    common::Error(c, 404, "未找到", user.error());
    return;
  }
  // The record is sent whole; hash and salt stay out because their description has no JSON key.
  common::Success(c, *user);
}

// The checks run from cheap to specific: readable JSON, text lengths, user name, then password
// policy. The first that fails answers 400 and ends the request.
void SysUserController::Create(web::Context& c) {
  CreateSysUserRequest req;
  if (!web::BindJson(c, req)) {
    common::Error(c, 400, "参数错误");
    return;
  }
  if (common::RefuseTooLong(c, record::CheckTextLengths(req))) return;
  if (req.Username.empty()) {
    common::Error(c, 400, "用户名不能为空");
    return;
  }
  if (RefuseWeakPassword(c, req.InitialPassword)) return;
  // Copying into the base type slices off InitialPassword, so it has to be carried over by hand on
  // the next line.
  accounts::SysUser user = req;  // the account members; the hash replaces the clear password
  user.Password = req.InitialPassword;
  // Set after the copy, so a createBy sent in the body is overwritten by the real caller.
  user.CreateBy = common::GetLoginUserID(c);
  if (auto st = service_.Create(user); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c, user);
}

// Replaces the whole account: a member missing from the body has its default value in the record
// handed to the service, not the stored one.
void SysUserController::Update(web::Context& c) {
  ReplaceSysUserRequest req;
  if (!web::BindJson(c, req)) {
    common::Error(c, 400, "参数错误");
    return;
  }
  // The length check runs on the sliced account, so it covers the account's members and not
  // NewPassword.
  accounts::SysUser user = req;
  if (common::RefuseTooLong(c, record::CheckTextLengths(user))) return;
  // An empty password means that it stays as it is, so the policy applies only when one was sent.
  if (!req.NewPassword.empty() && RefuseWeakPassword(c, req.NewPassword)) return;
  // The id in the path wins over one in the body, so a request cannot name one account and change
  // another.
  user.ID = c.param("id");
  user.UpdateBy = common::GetLoginUserID(c);
  // The clear password travels beside the record, which leaves user.Password empty: the body
  // cannot set it.
  if (auto st = service_.Update(user, req.NewPassword); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c, user);
}

// Changes just the columns named in the body. The keys are column names such as org_code, not JSON
// keys such as orgCode.
void SysUserController::UpdateFields(web::Context& c) {
  auto fields = web::BindJsonMap(c);
  if (!fields) {
    common::Error(c, 400, "参数错误");
    return;
  }
  // The map is not bound to a record, so the fields are checked against SysUser's description
  // here, before any of them reaches SQL.
  if (common::RefuseUnfitFields<accounts::SysUser>(c, *fields)) return;
  // A password may arrive as one column among others, and it has to meet the same policy as on the
  // other routes.
  for (const auto& [key, value] : *fields)
    if (key == "password" && value.isString() && RefuseWeakPassword(c, value.asString())) return;
  if (auto st = service_.UpdateFields(c.param("id"), *fields, CallerToken(c)); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c);
}

// An unknown id is no error by the route's own documentation, so repeating a delete also succeeds.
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
  if (RefuseWeakPassword(c, req.NewPassword)) return;
  // The caller's token goes along so that the session making the change survives while the
  // account's others end.
  if (auto st =
          service_.UpdatePassword(c.param("id"), req.OldPassword, req.NewPassword, CallerToken(c));
      !st) {
    // Falls back to 400 instead of 500, because the expected failures here, a wrong old password
    // or an unknown user, are the client's.
    AnswerFailure(c, 400, st.error());
    return;
  }
  common::Success(c);
}

// Unlike UpdatePassword this passes no token to keep: every session of the account ends, as the
// route's documentation says.
void SysUserController::ResetPassword(web::Context& c) {
  ResetPasswordRequest req;
  if (!web::BindJson(c, req)) {
    common::Error(c, 400, "参数错误");
    return;
  }
  if (RefuseWeakPassword(c, req.NewPassword)) return;
  if (auto st = service_.ResetPassword(c.param("id"), req.NewPassword); !st) {
    AnswerFailure(c, 500, st.error());
    return;
  }
  common::Success(c);
}

std::unique_ptr<SysUserController> NewSysUserController(db::Database& db,
                                                        const common::SessionStore& sessions) {
  return std::make_unique<SysUserController>(accounts::NewSysUserService(db, sessions));
}

}  // namespace modules::accounts
