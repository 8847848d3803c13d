/*
 * Maps the explanation and its nested records to JSON and to the API documentation. Each Describe
 * pairs a member with its key and a description, and MajorExplanationDTO pulls the smaller records
 * in through record::Nest. ToJson then writes a whole explanation from these descriptions. No
 * figure is calculated here: the values arrive ready in the records, so the texts have to be kept
 * in line with the code that fills them.
 */
#include "modules/recommend/major_explanation.hpp"

#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "record/codec.hpp"
#include "record/nested.hpp"

namespace modules::recommend {

// One past year as the line-difference model sees it. With an admission line of 240, a control
// line of 200 and a student at 228, lineDifference is 40 and scoreAgainstAdmissionLine is −12; a
// negative value means the student is below that year's line. A year with used false is still
// listed but does not enter the average.
const record::Description<ExplainYearDTO>& ExplainYearDTO::Describe() {
  using R = ExplainYearDTO;
  using F = record::Field<R>;
  // A function-local static is built once, on the first call, and C++ makes that initialisation
  // thread-safe. The returned reference therefore stays valid until the program ends, and callers
  // may keep it. The other Describe functions rely on the same pattern.
  static const record::Description<R> description{
      "dto.ExplainYearDTO",
      {},
      {
          F{"Year", {}, "year", &R::Year, {}, "历史年份"},
          F{"AdmissionLine", {}, "admissionLine", &R::AdmissionLine, {}, "当年录取线"},
          F{"ControlLine", {}, "controlLine", &R::ControlLine, {}, "当年省控线"},
          F{"LineDifference", {}, "lineDifference", &R::LineDifference, {}, "录取线减省控线"},
          F{"StudentConvertedScore",
            {},
            "studentConvertedScore",
            &R::StudentConvertedScore,
            {},
            "考生折合分"},
          F{"ScoreAgainstAdmissionLine",
            {},
            "scoreAgainstAdmissionLine",
            &R::ScoreAgainstAdmissionLine,
            {},
            "考生折合分减当年录取线"},
          F{"Used", {}, "used", &R::Used, {}, "是否计入历年线差平均值"},
      }};
  return description;
}

// This year's two control lines and the single value the plan's formula makes of them, which is
// what the student's converted score is compared with. For 文*0+专*1, lines of 430 and 200 convert
// to 200.
const record::Description<ExplainControlLinesDTO>& ExplainControlLinesDTO::Describe() {
  using R = ExplainControlLinesDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.ExplainControlLinesDTO",
      {},
      {
          F{"Batch", {}, "batch", &R::Batch, {}, "省控线批次"},
          F{"CulturalScore", {}, "culturalScore", &R::CulturalScore, {}, "文化省控线"},
          F{"ProfessionalScore", {}, "professionalScore", &R::ProfessionalScore, {}, "专业省控线"},
          F{"ConvertedScore", {}, "convertedScore", &R::ConvertedScore, {}, "按折算公式的省控线"},
      }};
  return description;
}

// The rank is looked up in the table of the line's own year, not this year's, so lines from years
// with different score distributions can be averaged as ranks.
const record::Description<ExplainRankYearDTO>& ExplainRankYearDTO::Describe() {
  using R = ExplainRankYearDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.ExplainRankYearDTO",
      {},
      {
          F{"Year", {}, "year", &R::Year, {}, "历史年份"},
          F{"AdmissionLine", {}, "admissionLine", &R::AdmissionLine, {}, "当年录取线"},
          F{"LineRank", {}, "lineRank", &R::LineRank, {}, "录取线在当年一分一段表中的位次"},
      }};
  return description;
}

// The rank model's inputs and results in the order they are used. A smaller rank is a better one,
// so z is positive when the student stands ahead of the past lines: with a mean of 1100 and σ of
// 141.42, rank 1000 gives 0.71 and rank 1200 gives −0.71. rawProbability is the value before the
// limit of 0 to 95, so a raw 98 is answered as 95 in enrollProbability.
const record::Description<ExplainRankDTO>& ExplainRankDTO::Describe() {
  using R = ExplainRankDTO;
  using F = record::Field<R>;
  // years holds records and needs Nest, while yearsWithoutTable is a plain list of the years
  // skipped for want of a table. A single usable year has no spread of its own, so σ then comes
  // from the province default and sigmaFromProvinceDefault is true. provinceDefaultSigma is
  // reported even when it was not the σ used.
  static const record::Description<R> description{
      "dto.ExplainRankDTO",
      {},
      {
          F{"ScoreKind",
            {},
            "scoreKind",
            &R::ScoreKind,
            {},
            "排位所用的成绩: composite（综合分）, cultural（文化成绩）, professional（专业成绩）"},
          F{"Score", {}, "score", &R::Score, {}, "考生该项成绩"},
          F{"Province", {}, "province", &R::Province, {}, "一分一段表的考试省份"},
          F{"SeasonYear", {}, "seasonYear", &R::SeasonYear, {}, "今年（招生年份）"},
          F{"StudentRank", {}, "studentRank", &R::StudentRank, {}, "考生在今年一分一段表中的位次"},
          F{"Cohort", {}, "cohort", &R::Cohort, {}, "今年一分一段表的总人数"},
          F{"Years", {}, "years", record::Nest(&R::Years), {}, "计入的历史年份及其录取线位次"},
          F{"YearsWithoutTable",
            {},
            "yearsWithoutTable",
            &R::YearsWithoutTable,
            {},
            "本应计入但没有一分一段表、因而跳过的年份"},
          F{"MeanLineRank", {}, "meanLineRank", &R::MeanLineRank, {}, "往年录取线位次均值"},
          F{"Sigma", {}, "sigma", &R::Sigma, {}, "位次波动 σ"},
          F{"SigmaFromProvinceDefault",
            {},
            "sigmaFromProvinceDefault",
            &R::SigmaFromProvinceDefault,
            {},
            "只有一年数据时为 true：σ 取全省默认值（本次各专业位次波动的中位数），不低于下限"},
          F{"ProvinceDefaultSigma",
            {},
            "provinceDefaultSigma",
            &R::ProvinceDefaultSigma,
            {},
            "全省默认位次波动；没有两年以上数据的专业时为 0"},
          F{"Z", {}, "z", &R::Z, {}, "(往年录取线位次均值 − 考生位次) ÷ σ"},
          F{"RawProbability",
            {},
            "rawProbability",
            &R::RawProbability,
            {},
            "Φ(z) × 100，未限定在 0–95 之前"},
          F{"Formula", {}, "formula", &R::Formula, {}, "公式（文字）"},
      }};
  return description;
}

// A minimum set by the plan beside the student's own score, so a reader can check met: 95 against
// a required 60 gives true.
const record::Description<ExplainLimitDTO>& ExplainLimitDTO::Describe() {
  using R = ExplainLimitDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.ExplainLimitDTO",
      {},
      {
          F{"Name", {}, "name", &R::Name, {}, "限制名称"},
          F{"Required", {}, "required", &R::Required, {}, "最低要求"},
          F{"Actual", {}, "actual", &R::Actual, {}, "考生成绩"},
          F{"Met", {}, "met", &R::Met, {}, "是否达到"},
      }};
  return description;
}

// A definition may be worded for the plan at hand, as when the entry for 折合分 quotes that plan's
// formula.
const record::Description<ExplainTermDTO>& ExplainTermDTO::Describe() {
  using R = ExplainTermDTO;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "dto.ExplainTermDTO",
      {},
      {
          F{"Term", {}, "term", &R::Term, {}, "术语"},
          F{"Definition", {}, "definition", &R::Definition, {}, "释义"},
      }};
  return description;
}

// The full answer of explain. rule and operator describe the plan, while ruleUsed and operatorUsed
// are what the engine applied; likewise studentScore is the listed score and studentConvertedScore
// the one from the formula. A null rank does not prove the line model: it is also null when the
// rank model's probability was settled earlier, for instance below a control line, so clients have
// to read probabilityModel.
const record::Description<MajorExplanationDTO>& MajorExplanationDTO::Describe() {
  using R = MajorExplanationDTO;
  using F = record::Field<R>;
  // The nullable flag is set on probabilityReason, probabilityModel, band and reason, so clients
  // must expect null there. controlLines and rank are nested records that can be null too. The
  // observed rate and note at the end are filled in by the explainer only for an explanation that
  // has a band and when the backtest rates could be loaded.
  static const record::Description<R> description{
      "dto.MajorExplanationDTO",
      {},
      {
          F{"SchoolCode", {}, "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"SchoolName", {}, "schoolName", &R::SchoolName, {}, "院校名称"},
          F{"MajorCode", {}, "majorCode", &R::MajorCode, {}, "专业代码"},
          F{"MajorName", {}, "majorName", &R::MajorName, {}, "专业名称"},
          F{"EnrollmentCode", {}, "enrollmentCode", &R::EnrollmentCode, {}, "招生代码"},
          F{"Batch", {}, "batch", &R::Batch, {}, "录取批次"},
          F{"Rule", {}, "rule", &R::Rule, {}, "录取规则"},
          F{"Operator", {}, "operator", &R::Operator, {}, "折算公式（规则隐含时为其默认公式）"},
          F{"RuleUsed", {}, "ruleUsed", &R::RuleUsed, {}, "引擎使用的录取规则（与列表一致）"},
          F{"OperatorUsed",
            {},
            "operatorUsed",
            &R::OperatorUsed,
            {},
            "引擎使用的折算公式（与列表一致）"},
          F{"StudentScore", {}, "studentScore", &R::StudentScore, {}, "列表中的折合分"},
          F{"StudentConvertedScore",
            {},
            "studentConvertedScore",
            &R::StudentConvertedScore,
            {},
            "按折算公式的考生折合分"},
          F{"EnrollProbability", {}, "enrollProbability", &R::EnrollProbability, {}, "录取概率"},
          F{"ProbabilityKnown",
            {},
            "probabilityKnown",
            &R::ProbabilityKnown,
            {},
            "是否有录取概率模型（表演类、音乐类为 false）"},
          F{"ProbabilityReason",
            {},
            "probabilityReason",
            &R::ProbabilityReason,
            {},
            engine::reason::kExplanationReasonDoc,
            record::FieldFlags{.nullable = true}},
          F{"ProbabilityModel",
            {},
            "probabilityModel",
            &R::ProbabilityModel,
            {},
            engine::model::kModelDoc,
            record::FieldFlags{.nullable = true}},
          F{"Band",
            {},
            "band",
            &R::Band,
            {},
            engine::reason::kBandDoc,
            record::FieldFlags{.nullable = true}},
          F{"Summary",
            {},
            "summary",
            &R::Summary,
            {},
            "通俗的两三句话说明，并说明所用的模型（按往年录取线差估算（线差模型）或按位次模型估算"
            "）"},
          F{"Glossary", {}, "glossary", record::Nest(&R::Glossary), {}, "术语解释"},
          F{"Years", {}, "years", record::Nest(&R::Years), {}, "参与计算的历史年份"},
          F{"ControlLines",
            {},
            "controlLines",
            record::Nest(&R::ControlLines),
            {},
            "今年使用的省控线；未找到时为 null"},
          F{"Rank",
            {},
            "rank",
            record::Nest(&R::Rank),
            {},
            "位次模型的计算：考生位次、各年录取线位次、位次波动 σ "
            "与公式；线差模型时，或概率在此之前"
            "已定（如未过省控线，probabilityModel 仍为 rank）时为 null"},
          F{"Limits", {}, "limits", record::Nest(&R::Limits), {}, "招生计划设定的最低成绩"},
          F{"Steps",
            {},
            "steps",
            &R::Steps,
            {},
            "计算步骤。位次模型（probabilityModel 为 rank）时，过省控线后依次为：考生位次"
            "（如「考生位次：文化成绩 500 在 2026 年一分一段表（北京 文科 美术类，文化成绩，共 "
            "2000 "
            "人）中的位次为 1000」）、各年录取线及其位次（「2025年：录取线 510，在当年一分一段表中"
            "的位次为 1000」）、往年录取线位次均值、位次波动 σ（是否采用全省默认值）、"
            "公式与数字（「概率 = Φ((往年录取线位次均值 − 考生位次) ÷ σ) = Φ((1100 − 1000) ÷ "
            "141.42) = Φ(0.71) = 76」）和录取概率"},
          F{"Reason",
            {},
            "reason",
            &R::Reason,
            {},
            "概率为 0 或无法计算的原因；否则为 null",
            record::FieldFlags{.nullable = true}},
          F{"MissingSubjects",
            {},
            "missingSubjects",
            &R::MissingSubjects,
            {},
            "考生选科未满足的选科要求部分（如 化学、化学或生物）；满足要求时为空数组。"
            "选科不符的专业不是推荐专业，解释仍返回 200：probabilityKnown 为 false，"
            "probabilityReason 为 subject_not_met，summary 如「该专业选科要求为 物理+化学，"
            "你的选科缺少 化学」，missingSubjects 如 [\"化学\"]"},
          ObservedRateField<R>(),
          ObservedNoteField<R>(),
      }};
  return description;
}

// The keys and the nesting of the output follow the descriptions above, so renaming a key there
// changes the response.
std::string ToJson(const MajorExplanationDTO& explanation) {
  return record::ToJson(explanation);
}

}  // namespace modules::recommend
