#include "modules/scores/user_score_controller.hpp"

#include <string>
#include <utility>
#include <vector>

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "docs/route_errors.hpp"
#include "modules/scores/save_score_request.hpp"
#include "modules/scores/score_submission.hpp"
#include "modules/scores/user_score_vo.hpp"
#include "web/binding.hpp"
#include "web/route_doc.hpp"

namespace modules::scores {

namespace {

constexpr const char* kTag = "用户分数";
constexpr const char* kRequestModel = "dto.SaveScoreRequest";
constexpr const char* kViewModel = "vo.UserScoreVO";
constexpr const char* kListModel = "vo.UserScoreList";

// Why a score cannot be deleted: the delete answers these and the API description lists them.

// The body of the walkthrough's first save.
constexpr const char* kSaveScoreExample =
    R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
    R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
    R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":480,)"
    R"("EnglishScore":100,"ChineseScore":100,"Province":"北京"})";

constexpr const char* kScoreViewExample =
    R"({"id":"1869912345678901248","type":"1","educationalLevel":"1",)"
    R"("cognitioPolyclinic":"文科","subjectList":["历史","政治","地理"],)"
    R"("professionalCategory":"美术类","professionalCategoryChildren":[],)"
    R"("professionalCategoryChildrenScore":{},"professionalScore":228,"culturalScore":480,)"
    R"("englishScore":100,"chineseScore":100,"province":"北京","state":"1",)"
    R"("calculationTableName":"zq_calculation_major_2025_2"})";

void RegisterScoreBounds() {
  namespace dto = scores;
  const struct {
    const char* property;
    double maximum;
  } bounds[] = {{"ProfessionalScore", dto::kProfessionalMax},
                {"CulturalScore", dto::kCulturalMax},
                {"EnglishScore", dto::kLanguageMax},
                {"ChineseScore", dto::kLanguageMax},
                {"ProfessionalCategoryChildrenScore", dto::kSubCategoryMax}};
  for (const auto& b : bounds) docs::SetPropertyBounds({kRequestModel, b.property, 0, b.maximum});
}

void RegisterModels() {
  docs::RegisterRecordModel<scores::SaveScoreRequest>();
  RegisterScoreBounds();
  docs::RegisterModelExample(kRequestModel, kSaveScoreExample);
  docs::RegisterModelExample(kViewModel, kScoreViewExample);
  docs::RegisterRecordModel<scores::UserScoreVO>();
  docs::RegisterModel(kListModel,
                      R"({"type":"object","properties":{"items":{"type":"array","items":)"
                      R"({"$ref":"#/definitions/vo.UserScoreVO"}},"total":{"type":"integer"}}})");
}

web::RouteDoc Doc(std::string summary, std::vector<web::ParamDoc> params, std::string bodyModel,
                  std::string responseModel) {
  web::RouteDoc doc;
  doc.tag = kTag;
  doc.summary = std::move(summary);
  doc.params = std::move(params);
  doc.bodyModel = std::move(bodyModel);
  doc.responseModel = std::move(responseModel);
  doc.errorStatuses = docs::UsualErrorStatuses(doc);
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
  group.PUT(
      "/:id/activate", [this](web::Context& c) { Activate(c); },
      Doc("激活历史成绩", {Param("id", "path", "string", true, "", "成绩记录ID")}, "", kViewModel));
  auto deleteDoc = Doc(
      "删除历史成绩",
      {Param("id", "path", "string", true, "", "成绩记录ID（不能是激活的成绩或志愿单使用的成绩）")},
      "", "");
  deleteDoc.errorMessages.emplace(400, std::string(scores::kActiveScoreRefusal));
  deleteDoc.errorMessages.emplace(400, std::string(scores::kUsedScoreRefusal));
  group.DELETE(
      "/:id", [this](web::Context& c) { Delete(c); }, std::move(deleteDoc));
}

void UserScoreController::SaveUserScore(web::Context& c) {
  auto req = ReadScoreSubmission(c);
  if (!req) return common::Error(c, 400, req.error().message);
  auto saved = userScoreService_.SaveUserScore(std::move(*req));
  if (!saved) return common::Error(c, 500, saved.error().wrap("保存失败"));
  common::Success(c, common::RawJson{record::ToJson(*saved)});
}

void UserScoreController::GetActive(web::Context& c) {
  auto active = userScoreService_.GetActiveByID(common::GetLoginUserID(c));
  if (!active) return common::Error(c, 404, "未找到激活成绩", active.error());
  common::Success(c, common::RawJson{record::ToJson(*active)});
}

void UserScoreController::GetByID(web::Context& c) {
  auto rec = userScoreService_.GetByID(c.param("id"), common::GetLoginUserID(c));
  if (!rec) return common::Error(c, 404, "记录不存在", rec.error());
  common::Success(c, common::RawJson{record::ToJson(*rec)});
}

void UserScoreController::List(web::Context& c) {
  const long long page = web::QueryInt(c, "page", "1");
  const long long size = web::QueryInt(c, "size", "10");
  auto listed = userScoreService_.ListByUser(common::GetLoginUserID(c), page, size);
  if (!listed) return common::Error(c, 500, listed.error());
  common::Success(c, common::RawJson{"{\"items\":" + record::ToJson(listed->items) +
                                     ",\"total\":" + std::to_string(listed->total) + "}"});
}

void UserScoreController::Activate(web::Context& c) {
  auto activated = userScoreService_.ActivateScore(c.param("id"), common::GetLoginUserID(c));
  if (!activated) return common::Error(c, 500, activated.error().wrap("激活失败"));
  if (!activated->has_value()) return common::Error(c, 404, "记录不存在");
  common::Success(c, common::RawJson{record::ToJson(**activated)});
}

void UserScoreController::Delete(web::Context& c) {
  if (auto st = userScoreService_.DeleteScore(c.param("id"), common::GetLoginUserID(c)); !st)
    return common::Error(c, st.error());
  common::Success(c);
}

std::unique_ptr<UserScoreController> NewUserScoreController(db::Database& db, cache::Redis& redis) {
  return std::make_unique<UserScoreController>(scores::NewUserScoreService(db, redis));
}

}  // namespace modules::scores
