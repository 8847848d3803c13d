/*
 * Ties the computed rows to their database table. Describe lists the stored members with their
 * column and JSON names, taking the plan's part from MajorPlan through record::Inherit and adding
 * the row's own. The description carries the fixed name from TableName, while CurrentTableName
 * reads the configured one, so code that needs the season's table has to ask for it separately.
 */
#include "modules/admissions/zq_calculation_major.hpp"

#include "common/column_lengths.hpp"
#include "config/season.hpp"

namespace modules::admissions {

std::string ZqCalculationMajor::CurrentTableName() {
  return config::CalculationTable();
}

// The static local is built on the first call, once even with concurrent callers, and the returned
// reference stays valid until the program ends.
const record::Description<ZqCalculationMajor>& ZqCalculationMajor::Describe() {
  using R = ZqCalculationMajor;
  using F = record::Field<R>;
  // Picks inherited members by name. It is called once per run of them so that they keep their
  // places between the row's own columns; a MajorPlan member named in no list, such as SchoolName,
  // gets no column here.
  const auto plan = record::Inherit<R, MajorPlan>;
  // clang-format off
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqCalculationMajor",
      TableName(),
      record::Fields<R>(
          F{"ID", "id", "id", &R::ID},
          F{"ScoreID", "score_id", "scoreId", &R::ScoreID},
          plan({"SchoolCode", "MajorCode", "MajorName", "EnrollmentCode", "Tuition", "Detail",
                "Category", "RulesEnrollProbability", "Batch"}),
          F{"StudentOldConvertedScore", "student_old_converted_score", "studentOldConvertedScore", &R::StudentOldConvertedScore},
          F{"StudentConvertedScore", "student_converted_score", "studentConvertedScore", &R::StudentConvertedScore},
          F{"EnrollProbability", "enroll_probability", "enrollProbability", &R::EnrollProbability},
          plan({"ProbabilityOperator"}),
          F{"CreateTime", "create_time", "createTime", &R::CreateTime},
          plan({"MajorType", "MajorTypeChild", "PlanNum", "MainSubjects", "Limitation"}),
          F{"OtherScoreLimitation", "other_score_limitation", "otherScoreLimitation", &R::OtherScoreLimitation},
          plan({"RulesEnrollProbabilitySx", "Kslx"}),
          F{"PrivateStudentConvertedScore", "private_student_converted_score", "privateStudentConvertedScore", &R::PrivateStudentConvertedScore},
          plan({"PrivateRulesEnrollProbability", "PrivateProbabilityOperator", "State"}),
          F{"ProbabilityReason", "probability_reason", "probabilityReason", &R::ProbabilityReason, {},
            "概率无法评估的原因: no_rule, no_history, no_main_subject_score, fixed_value, "
            "category_without_model, no_control_line；为空表示已评估",
            record::FieldFlags{.optionalColumn = true}},
          F{"ProbabilityModel", "probability_model", "probabilityModel", &R::ProbabilityModel, {},
            "概率所用的模型: line(录取线差), rank(位次)；为空表示未评估",
            record::FieldFlags{.optionalColumn = true}})});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
