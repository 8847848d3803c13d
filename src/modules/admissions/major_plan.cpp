#include "modules/admissions/major_plan.hpp"

namespace modules::admissions {

const record::Description<MajorPlan>& MajorPlan::Describe() {
  using R = MajorPlan;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "",
      "",
      // clang-format off
      {
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode},
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode},
          F{"MajorName", "major_name", "majorName", &R::MajorName},
          F{"MajorType", "major_type", "majorType", &R::MajorType},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild},
          F{"PlanNum", "plan_num", "planNum", &R::PlanNum},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects},
          F{"Limitation", "limitation", "limitation", &R::Limitation},
          F{"ChineseScoreLimitation", "chinese_score_limitation", "chineseScoreLimitation", &R::ChineseScoreLimitation},
          F{"EnglishScoreLimitation", "english_score_limitation", "englishScoreLimitation", &R::EnglishScoreLimitation},
          F{"CulturalScoreLimitation", "cultural_score_limitation", "culturalScoreLimitation", &R::CulturalScoreLimitation},
          F{"ProfessionalScoreLimitation", "professional_score_limitation", "professionalScoreLimitation", &R::ProfessionalScoreLimitation},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode},
          F{"Tuition", "tuition", "tuition", &R::Tuition},
          F{"Detail", "detail", "detail", &R::Detail},
          F{"Category", "category", "category", &R::Category},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability", &R::RulesEnrollProbability},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator", &R::ProbabilityOperator},
          F{"PrivateRulesEnrollProbability", "private_rules_enroll_probability", "privateRulesEnrollProbability", &R::PrivateRulesEnrollProbability},
          F{"PrivateProbabilityOperator", "private_probability_operator", "privateProbabilityOperator", &R::PrivateProbabilityOperator},
          F{"RulesEnrollProbabilitySx", "rules_enroll_probability_sx", "rulesEnrollProbabilitySx", &R::RulesEnrollProbabilitySx},
          F{"Kslx", "kslx", "kslx", &R::Kslx},
          F{"State", "state", "state", &R::State},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::admissions
