#include "modules/recommend/major_explanation.hpp"

#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/observed_rate.hpp"
#include "record/codec.hpp"
#include "record/nested.hpp"

namespace modules::recommend {

const record::Description<ExplainYearDTO>& ExplainYearDTO::Describe() {
  using R = ExplainYearDTO;
  using F = record::Field<R>;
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

const record::Description<MajorExplanationDTO>& MajorExplanationDTO::Describe() {
  using R = MajorExplanationDTO;
  using F = record::Field<R>;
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
          F{"Band",
            {},
            "band",
            &R::Band,
            {},
            engine::reason::kBandDoc,
            record::FieldFlags{.nullable = true}},
          F{"Summary", {}, "summary", &R::Summary, {}, "通俗的两三句话说明"},
          F{"Glossary", {}, "glossary", record::Nest(&R::Glossary), {}, "术语解释"},
          F{"Years", {}, "years", record::Nest(&R::Years), {}, "参与计算的历史年份"},
          F{"ControlLines",
            {},
            "controlLines",
            record::Nest(&R::ControlLines),
            {},
            "今年使用的省控线；未找到时为 null"},
          F{"Limits", {}, "limits", record::Nest(&R::Limits), {}, "招生计划设定的最低成绩"},
          F{"Steps", {}, "steps", &R::Steps, {}, "计算步骤"},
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
          F{"ObservedRate",
            {},
            "observedRate",
            &R::ObservedRate,
            {},
            kObservedRateDoc,
            record::FieldFlags{.nullableInModel = true}},
          F{"ObservedNote",
            {},
            "observedNote",
            &R::ObservedNote,
            {},
            kObservedNoteDoc,
            record::FieldFlags{.nullable = true, .nullableInModel = true}},
      }};
  return description;
}

std::string ToJson(const MajorExplanationDTO& explanation) {
  return record::ToJson(explanation);
}

}  // namespace modules::recommend
