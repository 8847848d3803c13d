/*
 * Answers a what-if request: a score submission is read from the body, run through the recommender
 * in memory, and answered with its list, its rank and its equivalent scores. Simulate goes from
 * body to filters to list to rank, and the first step that fails answers and ends the request.
 * Filter parsing and the shaping of the list are shared with the student's stored list through
 * ReadListFilters, ListFilterParams and ListOf. The route handler captures the controller's own
 * pointer, so the controller must outlive the router it registers with.
 */
#include "modules/recommend/score_simulate_controller.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>

#include "common/response.hpp"
#include "modules/recommend/simulated_major_list.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/scores/save_score_request.hpp"
#include "modules/scores/score_submission.hpp"
#include "web/binding.hpp"
#include "web/route_builder.hpp"

namespace modules::recommend {

namespace {

// The rows a what-if answers unless the client asks for another number.
constexpr int kSimulatedRows = 20;

constexpr const char* kBodyExample = R"({
  "CognitioPolyclinic": "文科", "SubjectList": ["历史", "政治", "地理"],
  "ProfessionalCategory": "美术类", "ProfessionalCategoryChildren": [],
  "ProfessionalCategoryChildrenScore": {}, "ProfessionalScore": 228, "CulturalScore": 480,
  "EnglishScore": 95, "ChineseScore": 100, "Province": "北京"})";

constexpr const char* kResponseExample = R"({
  "items": [{"schoolCode": "6101", "schoolName": "星澜美术学院", "majorCode": "130402",
    "majorName": "绘画", "majorType": "美术类", "majorTypeChild": "美术学", "planNum": 12,
    "mainSubjects": "", "limitation": "", "chineseScoreLimitation": 0,
    "englishScoreLimitation": 0, "culturalScoreLimitation": 0,
    "professionalScoreLimitation": 0, "enrollmentCode": "01", "tuition": "12000",
    "detail": "", "category": "文科", "batch": "本科", "rulesEnrollProbability": "文过专排",
    "probabilityOperator": "文*0+专*1", "rulesEnrollProbabilitySx": "文专", "kslx": "",
    "state": "1",
    "historyMajorEnrollMap": {
      "2024": {"year": "2024", "enrollmentCode": "01", "enrollmentCount": 11,
               "rulesEnrollProbability": "文过专排", "probabilityOperator": "文*0+专*1",
               "admissionLine": 230, "controlLine": 200},
      "2025": {"year": "2025", "enrollmentCode": "01", "enrollmentCount": 12,
               "rulesEnrollProbability": "文过专排", "probabilityOperator": "文*0+专*1",
               "admissionLine": 240, "controlLine": 200}},
    "enrollProbability": 60, "studentScore": 228, "province": "江苏",
    "schoolNature": "公办", "institutionType": "艺术类", "schoolIcon": "",
    "probabilityKnown": true, "probabilityReason": null, "band": "可冲击",
    "ruleUsed": "文过专排", "operatorUsed": "文*0+专*1"}],
  "probCount": {"hard": 310, "risky": 41, "stable": 52, "safe": 19, "unknown": 96},
  "total": 422, "notice": null,
  "ranking": 1700, "equivalentScores": {"2025": 478.15, "2024": 468.77}})";

}  // namespace

void ScoreSimulateController::RegisterRoutes(web::RouterGroup& api) {
  auto group = api.group("/user/score");
  // The builder is kept in a variable so that the loop below can add one 400 per refusal before
  // the route goes to the group. The default of `size` comes from the constant that Simulate reads
  // with, which keeps the two in step.
  auto simulate = web::Route::Post("/simulate")
                      .doc("用户分数", "试算成绩（不保存）")
                      .param(web::QueryParam<std::int64_t>("size", "返回前多少条（最多100）")
                                 .defaultsTo(kSimulatedRows))
                      .params(ListFilterParams())
                      .body<scores::SaveScoreRequest>()
                      .bodyExample(kBodyExample)
                      .answer<recommend::SimulatedMajorList>()
                      .answerExample(kResponseExample);
  for (const auto refusal : scores::kTrackRefusals) simulate.error(400, refusal);
  group.add(simulate.handle([this](web::Context& c) { Simulate(c); }));
}

void ScoreSimulateController::Simulate(web::Context& c) {
  // The body first: a bad submission answers exactly as saving it would.
  auto submitted = scores::ReadScoreSubmission(c, *db_);
  if (!submitted) return common::Error(c, submitted.error());
  // Points into `submitted`, which therefore must stay in place, not moved from, until the last
  // use of `req`.
  const scores::SaveScoreRequest* req = &submitted->Request;
  recommend::RecommendQuery query;
  if (auto bad = ReadListFilters(c, query)) return common::Error(c, 400, *bad);
  const long long size = web::QueryInt(c, "size", std::to_string(kSimulatedRows));
  // Clamped while still wide, because a bare cast would wrap: 3000000000 would turn into
  // -1294967296, whereas here it becomes 2147483647. This only fits the value to the type.
  query.Size = static_cast<int>(std::clamp<long long>(size, INT_MIN, INT_MAX));
  // The values are positional, so their order must follow StudentScore; two neighbouring scores
  // swapped by mistake could go unnoticed.
  engine::StudentScore score{req->ProfessionalCategory, req->CognitioPolyclinic, req->CulturalScore,
                             req->ProfessionalScore,    req->EnglishScore,       req->Province,
                             req->SubjectList};
  // List and Read below both take this score, so its composite has to be set before either of them
  // runs.
  engine::SetComposite(score, submitted->Rule.Composite);  // as the save would store it
  // The rank the save would store reads the student's own tables, which the pass reads too.
  engine::RankTableReads tables;
  auto page = recommender_.List(score, std::move(query), tables);
  if (!page) return common::Error(c, 500, page.error());
  // The rank the save would store, and its equivalent scores, as the score view answers them.
  auto rank = ranks_.Read(*db_, score, tables);
  // The message gets a prefix that tells a failed rank lookup from a failed list, which answers a
  // fixed 500 above.
  if (!rank) return common::Error(c, rank.error().wrap("查询位次失败"));
  recommend::SimulatedMajorList answer;
  // Assigns only the base part of the answer (items, counts, total and notice); the rank and the
  // equivalent scores are the derived part and are set next. `page` is moved from here and must
  // not be read again.
  static_cast<recommend::UserMajorList&>(answer) = recommend::ListOf(std::move(*page));
  answer.Ranking = rank->rank;
  answer.EquivalentScores = std::move(rank->equivalentScores);
  common::Success(c, answer);
}

// The controller keeps the address of `db`, so the database object must outlive it.
std::unique_ptr<ScoreSimulateController> NewScoreSimulateController(db::Database& db) {
  return std::make_unique<ScoreSimulateController>(db, recommend::WhatIfRecommender(db));
}

}  // namespace modules::recommend
