/*
 * Supplies the description of the computed-major record: a table that ties each data member to its
 * field name, its column name and a camelCase name. The struct itself has no such knowledge, so a
 * member added there also needs an entry here before code working from the description can see it.
 */
#include "modules/zq/entity/zq_calculation_major.hpp"

namespace modules::zq::entity {

// Entries hold pointers to members, so renaming a member stops compilation until its entry
// follows. The strings have no such check: a mistyped column name compiles, and has to be compared
// with the database table by hand.
const record::Description<ZqCalculationMajor>& ZqCalculationMajor::Describe() {
  using R = ZqCalculationMajor;
  using F = record::Field<R>;
  // Built on the first call and shared by reference afterwards; C++ guarantees a single
  // initialisation even when threads arrive together. TableName() gives the default table, and
  // rows kept in another table need the same column names for these entries to fit.
  static const record::Description<R> description{
      "entity.ZqCalculationMajor",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"ScoreID", "score_id", "scoreId", &R::ScoreID},
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode},
          F{"MajorName", "major_name", "majorName", &R::MajorName},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode},
          F{"Tuition", "tuition", "tuition", &R::Tuition},
          F{"Detail", "detail", "detail", &R::Detail},
          F{"Category", "category", "category", &R::Category},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability", &R::RulesEnrollProbability},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"StudentOldConvertedScore", "student_old_converted_score", "studentOldConvertedScore", &R::StudentOldConvertedScore},
          F{"StudentConvertedScore", "student_converted_score", "studentConvertedScore", &R::StudentConvertedScore},
          F{"EnrollProbability", "enroll_probability", "enrollProbability", &R::EnrollProbability},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator", &R::ProbabilityOperator},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime},
          F{"MajorType", "major_type", "majorType", &R::MajorType},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild},
          F{"PlanNum", "plan_num", "planNum", &R::PlanNum},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects},
          F{"Limitation", "limitation", "limitation", &R::Limitation},
          F{"OtherScoreLimitation", "other_score_limitation", "otherScoreLimitation", &R::OtherScoreLimitation},
          F{"RulesEnrollProbabilitySx", "rules_enroll_probability_sx", "rulesEnrollProbabilitySx", &R::RulesEnrollProbabilitySx},
          F{"Kslx", "kslx", "kslx", &R::Kslx},
          F{"PrivateStudentConvertedScore", "private_student_converted_score", "privateStudentConvertedScore", &R::PrivateStudentConvertedScore},
          F{"PrivateRulesEnrollProbability", "private_rules_enroll_probability", "privateRulesEnrollProbability", &R::PrivateRulesEnrollProbability},
          F{"PrivateProbabilityOperator", "private_probability_operator", "privateProbabilityOperator", &R::PrivateProbabilityOperator},
          F{"State", "state", "state", &R::State},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::zq::entity
