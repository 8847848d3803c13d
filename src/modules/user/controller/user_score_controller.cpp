/*
 * Handles the caller's scores under /user/score: saving one, and reading the active one, a single
 * record or a page of them. The handlers share one path: take the input from the context, call the
 * score service, answer an error at once and otherwise send the view's JSON text. The read
 * handlers take the owner from the login and not from a request parameter. RegisterRoutes
 * publishes the models together with the routes whose docs name them.
 */
#include "modules/user/controller/user_score_controller.hpp"

#include <string>
#include <utility>
#include <vector>

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "modules/user/controller/score_submission.hpp"
#include "modules/user/vo/user_score_vo.hpp"
#include "modules/zq/dto/save_score_request.hpp"
#include "web/binding.hpp"
#include "web/route_doc.hpp"

namespace modules::user::controller {

namespace {

constexpr const char* kTag = "用户分数";
constexpr const char* kRequestModel = "dto.SaveScoreRequest";
constexpr const char* kViewModel = "vo.UserScoreVO";
constexpr const char* kListModel = "vo.UserScoreList";

void RegisterModels() {
  docs::RegisterRecordModel<zq::dto::SaveScoreRequest>();
  docs::RegisterRecordModel<vo::UserScoreVO>();
  // Written by hand to match the object List puts together; a key changed there has to change here
  // too.
  docs::RegisterModel(kListModel,
                      R"({"type":"object","properties":{"items":{"type":"array","items":)"
                      R"({"$ref":"#/definitions/vo.UserScoreVO"}},"total":{"type":"integer"}}})");
}

// An empty bodyModel marks a route without a request body, as the GET routes below pass it.
web::RouteDoc Doc(std::string summary, std::vector<web::ParamDoc> params, std::string bodyModel,
                  std::string responseModel) {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = std::move(summary);
  doc.params = std::move(params);
  doc.bodyModel = std::move(bodyModel);
  doc.responseModel = std::move(responseModel);
  return doc;
}

web::ParamDoc Param(std::string name, std::string in, std::string type, bool required,
                    std::string defaultValue, std::string description) {
  web::ParamDoc p;
  p.name = std::move(name);
  p.in = std::move(in);
  p.type = std::move(type);
  p.required = required;
  p.defaultValue = std::move(defaultValue);
  p.description = std::move(description);
  return p;
}

}  // namespace

void UserScoreController::RegisterRoutes(web::RouterGroup& api) {
  RegisterModels();
  auto group = api.group("/user/score");
  group.GET(
      "/", [this](web::Context& c) { GetActive(c); }, Doc("获取当前激活成绩", {}, "", kViewModel));
  // This path also fits the /:id pattern below, so the router has to tell the fixed segment from
  // the parameter.
  group.GET(
      "/list", [this](web::Context& c) { List(c); },
      Doc("获取我的成绩列表",
          {Param("page", "query", "integer", false, "1", "页码"),
           Param("size", "query", "integer", false, "10", "每页数量")},
          "", kListModel));
  group.GET(
      "/:id", [this](web::Context& c) { GetByID(c); },
      Doc("根据ID获取成绩记录", {Param("id", "path", "string", true, "", "成绩记录ID")}, "",
          kViewModel));
  group.POST(
      "/save-score", [this](web::Context& c) { SaveUserScore(c); },
      Doc("保存用户成绩", {}, kRequestModel, kViewModel));
}

void UserScoreController::SaveUserScore(web::Context& c) {
  // A submission that is refused while being read answers 400; a failure in the service afterwards
  // answers 500, wrapped in 保存失败.
  auto req = ReadScoreSubmission(c);
  if (!req) return common::Error(c, 400, req.error().message);
  // The request is moved into the service, so req must not be read after this line.
  auto saved = userScoreService_.SaveUserScore(std::move(*req));
  if (!saved) return common::Error(c, 500, saved.error().wrap("保存失败"));
  common::Success(c, common::RawJson{vo::ToJson(*saved)});
}

void UserScoreController::GetActive(web::Context& c) {
  auto active = userScoreService_.GetActiveByID(common::GetLoginUserID(c));
  // Each failure of the lookup becomes 404 here, whatever its cause, with the error passed along;
  // the recommended-majors list answers 500 when the same call fails.
  if (!active) return common::Error(c, 404, "未找到激活成绩", active.error());
  common::Success(c, common::RawJson{vo::ToJson(*active)});
}

void UserScoreController::GetByID(web::Context& c) {
  // The id is looked up together with the owner, so knowing a record's id is not enough to read
  // it.
  auto rec = userScoreService_.GetByID(c.param("id"), common::GetLoginUserID(c));
  if (!rec) return common::Error(c, 404, "记录不存在", rec.error());
  common::Success(c, common::RawJson{vo::ToJson(*rec)});
}

void UserScoreController::List(web::Context& c) {
  const long long page = web::QueryInt(c, "page", "1");
  const long long size = web::QueryInt(c, "size", "10");
  auto listed = userScoreService_.ListByUser(common::GetLoginUserID(c), page, size);
  if (!listed) return common::Error(c, 500, listed.error());
  // An empty list is written as [], unlike the null of the recommended-majors list. The total
  // comes from the service, not from the number of items on this page.
  common::Success(c, common::RawJson{"{\"items\":" + vo::ToJson(listed->items) +
                                     ",\"total\":" + std::to_string(listed->total) + "}"});
}

std::unique_ptr<UserScoreController> NewUserScoreController(db::Database& db, cache::Redis& redis) {
  return std::make_unique<UserScoreController>(service::NewUserScoreService(db, redis));
}

}  // namespace modules::user::controller
