/*
 * Serves the explanation of a major's probability and documents its answer. RegisterRoutes first
 * registers the record models, examples and enumerations for the docs, then binds the route to
 * Explain. Explain builds one ExplainQuery from the request and the user's active score, completes
 * it with the composite under the province's current rule, and lets MajorExplainer recompute the
 * probability. The result goes out as JSON text that is already written.
 */
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/user_major_controller.hpp"

#include <string>
#include <utility>

#include "common/context.hpp"
#include "common/response.hpp"
#include "docs/models.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/major_explanation.hpp"
#include "modules/recommend/probability_docs.hpp"
#include "modules/recommend/recommend_params.hpp"
#include "web/route_builder.hpp"

namespace modules::recommend {

namespace {

// The sample's figures follow from one another, so a change to one has to be carried through
// years, steps and summary. The formula 文*0+专*1 turns 480 and 228 into 228. The line differences
// 230 − 200 = 30 and 240 − 200 = 40 average 35, the student's is 228 − 200 = 28, and 28 ÷ 35 × 75
// = 60, which falls in the band 可冲击 (60 to 73). The observed rate 0.64 is the 64% of the note.
constexpr const char* kResponseExample = R"({
  "schoolCode": "6101", "schoolName": "星澜美术学院", "majorCode": "130402",
  "majorName": "绘画", "enrollmentCode": "01", "batch": "本科", "rule": "文过专排",
  "operator": "文*0+专*1", "ruleUsed": "文过专排", "operatorUsed": "文*0+专*1",
  "studentScore": 228, "studentConvertedScore": 228,
  "enrollProbability": 60, "probabilityKnown": true, "probabilityReason": null,
  "probabilityModel": "line", "band": "可冲击",
  "summary": "该专业按「文过专排」录取，即文化成绩过省控线后按专业成绩排序。你的折合分是 228，比 2024 年录取线 230 低 2 分，比 2025 年录取线 240 低 12 分。按往年录取线差估算（线差模型），录取概率约为 60%，属于「可冲击」。",
  "glossary": [
    {"term": "折合分", "definition": "按该专业的折算公式 文*0+专*1（文 = 文化成绩，专 = 专业成绩，* 后为所占比重）把两项成绩换算成的一个分数，用来和录取线比较"},
    {"term": "省控线", "definition": "省里划定的本批次最低分数线，分文化和专业两条；过线才有资格被录取"},
    {"term": "线差", "definition": "某个分数比省控线高出多少分：录取线的线差说明往年录取有多难，你的线差说明你今年高出多少"},
    {"term": "文过专排", "definition": "文化成绩过省控线后按专业成绩排序"},
    {"term": "档位", "definition": "按录取概率分四档：难录取 低于 60，可冲击 60 至 73，较稳妥 73 至 93，可保底 93 及以上（单位 %）"}],
  "years": [
    {"year": "2024", "admissionLine": 230, "controlLine": 200, "lineDifference": 30,
     "studentConvertedScore": 228, "scoreAgainstAdmissionLine": -2, "used": true},
    {"year": "2025", "admissionLine": 240, "controlLine": 200, "lineDifference": 40,
     "studentConvertedScore": 228, "scoreAgainstAdmissionLine": -12, "used": true}],
  "controlLines": {"batch": "本科", "culturalScore": 430, "professionalScore": 200,
                   "convertedScore": 200},
  "rank": null,
  "limits": [{"name": "外语成绩", "required": 60, "actual": 95, "met": true}],
  "steps": ["考生成绩：文化 480，专业 228，外语 95，语文 100",
            "今年省控线（本科）：文化 430，专业 200",
            "录取规则：文过专排；折算公式：文*0+专*1",
            "外语成绩要求不低于 60：考生 95，达到",
            "已过省控线（规则「文过专排」）",
            "考生折合分 = 228（文化 480，专业 228，公式 文*0+专*1）",
            "今年省控线折合分（用同一折算公式换算今年的两条省控线）= 200",
            "2024年：录取线 230，省控线 200，线差 30（计入）",
            "2025年：录取线 240，省控线 200，线差 40（计入）",
            "历年平均线差（计入年份的录取线减省控线的平均值）= 35",
            "今年线差 = 考生折合分 − 今年省控线折合分 = 228 − 200 = 28",
            "原始概率 = 今年线差 ÷ 历年平均线差 × 75 = 28 ÷ 35 × 75 = 60",
            "录取概率 = 60（原始概率不大于 0 时记为 0；超过 95 时记为 95，分数越高概率不会越低；其余保持原值）"],
  "reason": null, "missingSubjects": [],
  "observedRate": 0.64, "observedNote": "过去回测中，该档位的预测有 64% 被录取（90 个样本）"})";

// The rank model's figures, as explain answers them under "rank" when probabilityModel is rank:
// 北京 文科 美术类, ranked by the cultural score (a plan of 文*1+专*0).
constexpr const char* kRankExample = R"json({
  "scoreKind": "cultural", "score": 500, "province": "北京", "seasonYear": "2026",
  "studentRank": 1000, "cohort": 2000,
  "years": [{"year": "2024", "admissionLine": 520, "lineRank": 1200},
            {"year": "2025", "admissionLine": 510, "lineRank": 1000}],
  "yearsWithoutTable": [], "meanLineRank": 1100, "sigma": 141.42,
  "sigmaFromProvinceDefault": false, "provinceDefaultSigma": 141.42, "z": 0.71,
  "rawProbability": 76, "formula": "概率 = Φ((往年录取线位次均值 − 考生位次) ÷ σ)"})json";
// One year of it.
constexpr const char* kRankYearExample =
    R"({"year": "2025", "admissionLine": 510, "lineRank": 1000})";

// The answer to a major the score's recommendations do not list.
constexpr std::string_view kNotListed = recommend::kNotRecommended;

// The explanation's model, its reason and band given as their enumerations (or null); the
// records it nests come with the route's answer.
void RegisterExplanationModel() {
  // Model names are read from Describe below, so the examples and the enumeration stay attached to
  // their records if a model is renamed.
  docs::RegisterRecordModel<recommend::MajorExplanationDTO>();
  docs::RegisterRecordModel<recommend::ExplainRankDTO>();
  docs::RegisterRecordModel<recommend::ExplainRankYearDTO>();
  // The route's own sample has a null rank, so the rank figures are shown here. The line ranks
  // 1200 and 1000 average 1100, and their sample deviation is √(100² + 100²) = 141.42. A student
  // ranked 1000 gets z = (1100 − 1000) ÷ 141.42 = 0.71, and Φ(0.71) is about 76%.
  docs::RegisterModelExample(std::string(recommend::ExplainRankDTO::Describe().model),
                             kRankExample);
  docs::RegisterModelExample(std::string(recommend::ExplainRankYearDTO::Describe().model),
                             kRankYearExample);
  // These values have to stay in step with the ones listed in the scoreKind description of
  // ExplainRankDTO.
  docs::SetPropertyEnum({std::string(recommend::ExplainRankDTO::Describe().model),
                         "scoreKind",
                         {"composite", "cultural", "professional"},
                         false});
  // The subject reason is passed in addition because explain also answers for plans that the
  // student's subjects exclude.
  DescribeProbabilityKeys(recommend::MajorExplanationDTO::Describe().model,
                          {engine::reason::kSubjectNotMet});
}

}  // namespace

// The handler keeps a raw this, so the controller must live as long as the routes.
void MajorExplainController::RegisterRoutes(web::RouterGroup& api) {
  RegisterExplanationModel();
  auto group = api.group("/user/major");
  group.add(web::Route::Get("/explain")
                .doc("用户专业", "解释推荐专业的录取概率")
                .params(MajorCodeParams("招生代码（同一院校专业有多个招生代码时必填）"))
                .answer<recommend::MajorExplanationDTO>()
                .answerExample(kResponseExample)
                .error(404, kNotListed)
                .handle([this](web::Context& c) { Explain(c); }));
}

// The codes are checked before the score is loaded, so an incomplete request ends without a
// lookup. An empty enrolment code is let through: the explainer accepts it while the major has a
// single code and otherwise answers Invalid with the codes to choose from.
void MajorExplainController::Explain(web::Context& c) {
  recommend::ExplainQuery query;
  query.SchoolCode = c.query("schoolCode");
  query.MajorCode = c.query("majorCode");
  query.EnrollmentCode = c.query("enrollmentCode");
  if (query.SchoolCode.empty()) return common::Error(c, 400, "参数错误: schoolCode");
  if (query.MajorCode.empty()) return common::Error(c, 400, "参数错误: majorCode");

  auto score = userScoreService_->GetActiveByID(common::GetLoginUserID(c));
  if (!score) return common::Error(c, 500, score.error());
  // Filled by position, in the order of StudentScore's members. This replaces the whole Score, so
  // the composite has to be set after it.
  query.Score = {score->ProfessionalCategory, score->CognitioPolyclinic, score->CulturalScore,
                 score->ProfessionalScore,    score->EnglishScore,       score->Province,
                 score->SubjectList};
  // The composite by the province's rule as it stands, as the rest is recomputed from the
  // current data.
  auto rule = userScoreService_->RuleOf(score->Province, score->ProfessionalCategory);
  if (!rule) return common::Error(c, rule.error());
  // Must run before Explain, which passes query.Score to the selection and to the probability
  // calculation.
  engine::SetComposite(query.Score, rule->Composite);
  // Kept beside Score because the engine does not read it; it is needed for the plan's minimum
  // scores.
  query.ChineseScore = score->ChineseScore;
  // The score's ID and its calculation table together locate the stored recommendation rows, which
  // tell the explainer which plan was listed.
  query.ScoreID = score->ID;
  query.CalculationTableName = score->CalculationTableName;

  // A plan excluded by the student's subjects comes back as a normal explanation, not as an error.
  auto explanation = explainer_.Explain(query);
  if (!explanation) return common::Error(c, explanation.error());
  // The explanation is written to text first and wrapped in RawJson, whereas the eligibility route
  // hands its record over directly.
  common::Success(c, common::RawJson{recommend::ToJson(*explanation)});
}

// The explainer keeps a pointer to db, so the database has to outlive the returned controller.
std::unique_ptr<MajorExplainController> NewMajorExplainController(
    db::Database& db, std::shared_ptr<const scores::UserScoreService> scores) {
  return std::make_unique<MajorExplainController>(std::move(scores), recommend::MajorExplainer(db));
}

// For callers without a score service to share: it creates one and delegates to the overload
// above.
std::unique_ptr<MajorExplainController> NewMajorExplainController(db::Database& db,
                                                                  cache::Redis& redis) {
  return NewMajorExplainController(
      db, std::make_shared<const scores::UserScoreService>(scores::NewUserScoreService(db, redis)));
}

}  // namespace modules::recommend
