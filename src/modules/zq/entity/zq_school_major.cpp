/*
 * Supplies the description of a school's major record, tying the listed members to their field,
 * column and camelCase names. The list covers the major's identity, its plan figures, two pairs of
 * rule and operator, control lines and score limits. It holds no logic of its own; the table is
 * built once and handed out by reference.
 */
#include "modules/zq/entity/zq_school_major.hpp"

namespace modules::zq::entity {

// The plain and the Private rule and operator are separate columns with similar names, so an entry
// must point at the matching member. Swapping two members of the same type still compiles and
// would silently exchange their values. The probability pass takes its rule and operator from the
// Private names of its candidate record.
const record::Description<ZqSchoolMajor>& ZqSchoolMajor::Describe() {
  using R = ZqSchoolMajor;
  using F = record::Field<R>;
  // Kept as a function-local static so that it exists by the time a caller needs it, whatever
  // order the program's globals are initialised in. It is const and shared, so concurrent readers
  // need no lock. The last string in an entry is the camelCase form of the column: plan_num goes
  // with planNum.
  static const record::Description<R> description{
      "entity.ZqSchoolMajor",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode},
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode},
          F{"MajorName", "major_name", "majorName", &R::MajorName},
          F{"MajorType", "major_type", "majorType", &R::MajorType},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode},
          F{"Category", "category", "category", &R::Category},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"Tuition", "tuition", "tuition", &R::Tuition},
          F{"PlanNum", "plan_num", "planNum", &R::PlanNum},
          F{"Detail", "detail", "detail", &R::Detail},
          F{"Semester", "semester", "semester", &R::Semester},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime},
          F{"RulesEnrollProbabilitySx", "rules_enroll_probability_sx", "rulesEnrollProbabilitySx", &R::RulesEnrollProbabilitySx},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability", &R::RulesEnrollProbability},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator", &R::ProbabilityOperator},
          F{"CulturalControlLine", "cultural_control_line", "culturalControlLine", &R::CulturalControlLine},
          F{"SpecialControlLine", "special_control_line", "specialControlLine", &R::SpecialControlLine},
          F{"CheckMaster", "check_master", "checkMaster", &R::CheckMaster},
          F{"Limitation", "limitation", "limitation", &R::Limitation},
          F{"ProfessionalScoreLimitation", "professional_score_limitation", "professionalScoreLimitation", &R::ProfessionalScoreLimitation},
          F{"EnglishScoreLimitation", "english_score_limitation", "englishScoreLimitation", &R::EnglishScoreLimitation},
          F{"ChineseScoreLimitation", "chinese_score_limitation", "chineseScoreLimitation", &R::ChineseScoreLimitation},
          F{"CulturalScoreLimitation", "cultural_score_limitation", "culturalScoreLimitation", &R::CulturalScoreLimitation},
          F{"Kslx", "kslx", "kslx", &R::Kslx},
          F{"PrivateProbabilityOperator", "private_probability_operator", "privateProbabilityOperator", &R::PrivateProbabilityOperator},
          F{"PrivateRulesEnrollProbability", "private_rules_enroll_probability", "privateRulesEnrollProbability", &R::PrivateRulesEnrollProbability},
          F{"State", "state", "state", &R::State},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::zq::entity
