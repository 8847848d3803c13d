/*
 * Serves a student's scores over HTTP: it registers the routes with their API description, and
 * each handler passes the login user's ID and the request's input to the score service, then
 * writes the result as JSON. A save first goes through ReadScoreSubmission, which yields both the
 * request and the rule it was checked under. The reads and the activation fetch a score first and
 * attach its equivalent scores in a second step, while a save gets them from the service already
 * filled in. The handlers keep no state between requests; the shared service does.
 */
#include "modules/scores/user_score_controller.hpp"

#include <string>
#include <utility>
#include <vector>

#include "common/context.hpp"
#include "common/logger.hpp"
#include "common/page.hpp"
#include "common/paging.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "modules/scores/save_score_request.hpp"
#include "modules/scores/score_submission.hpp"
#include "modules/scores/user_score_vo.hpp"
#include "web/binding.hpp"
#include "web/route_builder.hpp"

namespace modules::scores {

namespace {

constexpr const char* kTag = "用户分数";
constexpr const char* kRequestModel = "dto.SaveScoreRequest";
constexpr const char* kViewModel = "vo.UserScoreVO";

using ScoreList = common::Items<scores::UserScoreVO, "vo.UserScoreList">;

// Why a score cannot be deleted: the delete answers these and the API description lists them.

// The body of the walkthrough's first save.
constexpr const char* kSaveScoreExample =
    R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
    R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
    R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":480,)"
    R"("EnglishScore":100,"ChineseScore":100,"Province":"北京"})";

// Shows the score of the save example as an answer, so change the two together: both have 文科, 228
// and 480. A compositeScore of 0 is how a score without a composite formula reads.
constexpr const char* kScoreViewExample =
    R"({"id":"1869912345678901248","type":"1","educationalLevel":"1",)"
    R"("cognitioPolyclinic":"文科","subjectList":["历史","政治","地理"],)"
    R"("professionalCategory":"美术类","professionalCategoryChildren":[],)"
    R"("professionalCategoryChildrenScore":{},"professionalScore":228,"culturalScore":480,)"
    R"("englishScore":100,"chineseScore":100,"province":"北京","state":"1",)"
    R"("calculationTableName":"zq_calculation_major_2025_2","compositeScore":0,)"
    R"("ranking":1700,"equivalentScores":{"2025":478.15,"2024":468.77},)"
    R"("createTime":"2026-06-25T10:30:00+08:00"})";

// Describes each score with the range from 0 to its constant, so CulturalScore gets 0 to 750 and
// both language scores get 0 to 150.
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

void RegisterModelFacts() {
  RegisterScoreBounds();
  // The values the validation takes, from its own lists; the sub-category scores' keys too.
  docs::SetPropertyEnum({kRequestModel, "CognitioPolyclinic", scores::AcceptedTracks()});
  docs::SetPropertyEnum({kRequestModel, "SubjectList", scores::AcceptedSubjects()});
  docs::SetPropertyEnum(
      {kRequestModel, "ProfessionalCategoryChildren", scores::SubCategoryNames()});
  docs::SetPropertyEnum(
      {kRequestModel, "ProfessionalCategoryChildrenScore", scores::SubCategoryNames()});
  // The examples are plain JSON text that the compiler cannot compare with the structs: a renamed
  // or added field has to be changed there by hand.
  docs::RegisterModelExample(kRequestModel, kSaveScoreExample);
  docs::RegisterModelExample(kViewModel, kScoreViewExample);
}

// The id is text because a value like 1869912345678901248 is above 2^53 and would lose digits in a
// client that reads JSON numbers as doubles.
web::Param ScoreIdParam(std::string description = "成绩记录ID") {
  return web::PathParam<std::string>("id", std::move(description));
}

}  // namespace

// The handlers capture this, so the controller must outlive the router that holds them.
void UserScoreController::RegisterRoutes(web::RouterGroup& api) {
  RegisterModelFacts();
  using scores::UserScoreVO;
  auto group = api.group("/user/score");
  group.add(web::Route::Get("/")
                .doc(kTag, "获取当前激活成绩")
                .answer<UserScoreVO>()
                .handle([this](web::Context& c) { GetActive(c); }));
  group.add(web::Route::Get("/list")
                .doc(kTag, "获取我的成绩列表")
                .params(common::PagingParams())
                .answer<ScoreList>()
                .handle([this](web::Context& c) { List(c); }));
  group.add(web::Route::Get("/:id")
                .doc(kTag, "根据ID获取成绩记录")
                .param(ScoreIdParam())
                .answer<UserScoreVO>()
                .handle([this](web::Context& c) { GetByID(c); }));
  auto save = web::Route::Post("/save-score")
                  .doc(kTag, "保存用户成绩")
                  .body<scores::SaveScoreRequest>()
                  .answer<UserScoreVO>();
  // The builder is held in a variable so that the loop can add one 400 answer for each refusal
  // before the handler is attached.
  for (const auto refusal : kTrackRefusals) save.error(400, refusal);
  group.add(save.handle([this](web::Context& c) { SaveUserScore(c); }));
  group.add(web::Route::Put("/:id/activate")
                .doc(kTag, "激活历史成绩")
                .param(ScoreIdParam())
                .answer<UserScoreVO>()
                .handle([this](web::Context& c) { Activate(c); }));
  group.add(web::Route::Delete("/:id")
                .doc(kTag, "删除历史成绩")
                .param(ScoreIdParam("成绩记录ID（不能是激活的成绩或志愿单使用的成绩）"))
                .error(400, kActiveScoreRefusal)
                .error(400, kUsedScoreRefusal)
                .handle([this](web::Context& c) { Delete(c); }));
}

void UserScoreController::SaveUserScore(web::Context& c) {
  auto submitted = ReadScoreSubmission(c, *db_);
  if (!submitted) return common::Error(c, submitted.error());
  // Passing the rule picks the overload that does not look it up again. That overload still
  // repeats the validation, under the same track system, before it stores anything.
  auto saved = userScoreService_->SaveUserScore(std::move(submitted->Request), submitted->Rule);
  if (!saved) return common::Error(c, 500, saved.error().wrap("保存失败"));
  common::Success(c, common::RawJson{record::ToJson(*saved)});
}

void UserScoreController::GetActive(web::Context& c) {
  auto active = userScoreService_->GetActiveByID(common::GetLoginUserID(c));
  if (!active) return common::Error(c, 404, "未找到激活成绩", active.error());
  // A score whose Ranking is 0 or less passes through without equivalent scores and is no error. A
  // failed table read does fail the request, since no stored score has been changed that would
  // need confirming.
  if (auto st = userScoreService_->AttachEquivalentScores(*active); !st)
    return common::Error(c, st.error());
  common::Success(c, common::RawJson{record::ToJson(*active)});
}

void UserScoreController::GetByID(web::Context& c) {
  // The lookup takes the record's ID and the caller's together, so another student's record is
  // answered just like one that does not exist.
  auto rec = userScoreService_->GetByID(c.param("id"), common::GetLoginUserID(c));
  if (!rec) return common::Error(c, 404, "记录不存在", rec.error());
  if (auto st = userScoreService_->AttachEquivalentScores(*rec); !st)
    return common::Error(c, st.error());
  common::Success(c, common::RawJson{record::ToJson(*rec)});
}

void UserScoreController::List(web::Context& c) {
  const auto paging = common::ReadPaging(c);
  auto listed = userScoreService_->ListByUser(common::GetLoginUserID(c), paging.page, paging.size);
  if (!listed) return common::Error(c, 500, listed.error());
  // The list overload shares one set of table reads across the page, so scores with the same table
  // cost one read. The first score that fails ends the whole request.
  if (auto st = userScoreService_->AttachEquivalentScores(listed->items); !st)
    return common::Error(c, st.error());
  // The total counts the student's scores on all pages, not the items returned here.
  common::Success(c, ScoreList{std::move(listed->items), listed->total});
}

void UserScoreController::Activate(web::Context& c) {
  auto activated = userScoreService_->ActivateScore(c.param("id"), common::GetLoginUserID(c));
  if (!activated) return common::Error(c, 500, activated.error().wrap("激活失败"));
  // An empty optional means the student has no such score, and nothing was changed. This check
  // must come before the double dereference below, which goes through the result and then the
  // optional.
  if (!activated->has_value()) return common::Error(c, 404, "记录不存在");
  // The activation is committed: it is answered as done, at worst without equivalent scores.
  if (auto st = userScoreService_->AttachEquivalentScores(**activated); !st)
    common::Warn("激活成绩 {}: {}", (*activated)->ID, st.error().message);
  common::Success(c, common::RawJson{record::ToJson(**activated)});
}

void UserScoreController::Delete(web::Context& c) {
  // The error goes out unchanged because the service has already told apart a missing score, a
  // refusal and a fault.
  if (auto st = userScoreService_->DeleteScore(c.param("id"), common::GetLoginUserID(c)); !st)
    return common::Error(c, st.error());
  common::Success(c);
}

// The controller keeps only a pointer to db, which must outlive it, but shares ownership of the
// service.
std::unique_ptr<UserScoreController> NewUserScoreController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores) {
  return std::make_unique<UserScoreController>(db, std::move(scores));
}

// Creates a service of its own. Where the process already has one, use the other overload, so that
// the remembered active scores stay in one place.
std::unique_ptr<UserScoreController> NewUserScoreController(db::Database& db, cache::Redis& redis) {
  return NewUserScoreController(
      db, std::make_shared<const scores::UserScoreService>(scores::NewUserScoreService(db, redis)));
}

}  // namespace modules::scores
