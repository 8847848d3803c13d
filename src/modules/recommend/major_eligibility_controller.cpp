/*
 * Serves the eligibility query over HTTP. RegisterRoutes binds the documented GET route to Check,
 * which validates the two codes, loads the logged-in user's active score, reduces it to the
 * engine's StudentScore and hands it to MajorEligibility. Each failed step answers an error and
 * returns, so the later steps can rely on the earlier results.
 */
#include "modules/recommend/major_eligibility_controller.hpp"
#include "modules/recommend/user_major_controller.hpp"

#include <string>
#include <utility>

#include "common/context.hpp"
#include "common/response.hpp"
#include "web/route_builder.hpp"

namespace modules::recommend {

namespace {

constexpr const char* kAnswerExample =
    R"({"eligible": false, "missing": ["化学"], "requirement": "物理+化学"})";

}  // namespace

// The handler captures this as a raw pointer, so the controller has to outlive the routes it
// registers.
void MajorEligibilityController::RegisterRoutes(web::RouterGroup& api) {
  auto group = api.group("/user/major");
  group.add(web::Route::Get("/eligibility")
                .doc("用户专业", "查询当前成绩的选科是否满足专业的选科要求")
                .params(MajorCodeParams("招生代码（为空: 该院校专业的任一招生计划）"))
                .answer<recommend::MajorEligibilityDTO>()
                .answerExample(kAnswerExample)
                .error(400, "参数错误: schoolCode")
                .error(400, "参数错误: majorCode")
                .error(404, kNoSuchPlan)
                .error(500, "未找到激活的成绩记录")
                .handle([this](web::Context& c) { Check(c); }));
}

void MajorEligibilityController::Check(web::Context& c) {
  const engine::MajorKey major{c.query("schoolCode"), c.query("majorCode")};
  if (major.SchoolCode.empty()) return common::Error(c, 400, "参数错误: schoolCode");
  if (major.MajorCode.empty()) return common::Error(c, 400, "参数错误: majorCode");
  auto score = userScoreService_->GetActiveByID(common::GetLoginUserID(c));
  if (!score) return common::Error(c, 500, score.error());
  // The values are matched by position: a change in the order of StudentScore's members has to be
  // repeated here.
  const engine::StudentScore student{score->ProfessionalCategory, score->CognitioPolyclinic,
                                     score->CulturalScore,        score->ProfessionalScore,
                                     score->EnglishScore,         score->Province,
                                     score->SubjectList};
  // With an empty enrolment code the major's plans all compete and the nearest one answers; a
  // given code narrows them first, and NotFound follows when none is left.
  auto answer = eligibility_.Check(student, major, c.query("enrollmentCode"));
  if (!answer) return common::Error(c, answer.error());
  common::Success(c, *answer);
}

std::unique_ptr<MajorEligibilityController> NewMajorEligibilityController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores) {
  return std::make_unique<MajorEligibilityController>(std::move(scores),
                                                      recommend::MajorEligibility(db));
}

// Builds a score service of its own on db and redis; the overload above shares one the caller
// already has.
std::unique_ptr<MajorEligibilityController> NewMajorEligibilityController(db::Database& db,
                                                                          cache::Redis& redis) {
  return NewMajorEligibilityController(
      db, std::make_shared<const scores::UserScoreService>(scores::NewUserScoreService(db, redis)));
}

}  // namespace modules::recommend
