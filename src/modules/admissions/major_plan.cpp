/*
 * Describes the plan members that several records about a major have in common: for each one the
 * member name, the column, the JSON key, the pointer to the member and, for nearly all, a Chinese
 * label. The description is a single constant object, created on first use and shared by reference
 * from then on. Records deriving from MajorPlan pick entries out of it, so a changed column or key
 * here reaches each record that picks that entry.
 */
#include "modules/admissions/major_plan.hpp"

namespace modules::admissions {

// The reference stays valid until the program's statics are destroyed, so callers may keep it. A
// member added to the struct is absent from the description until it gets an entry here.
const record::Description<MajorPlan>& MajorPlan::Describe() {
  using R = MajorPlan;
  using F = record::Field<R>;
  // The labels carry rules the types don't show: a minimum score of 0 means no limit, which is
  // also the default of those four members, and a state above 0 takes part in the recommendations
  // although the member is text. Most members are strings, so an entry with its pointer swapped
  // for another string's would compile and put values under the wrong column.
  static const record::Description<R> description{
      "",
      "",
      // clang-format off
      {
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName, {}, "院校名称"},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode, {}, "专业代码"},
          F{"MajorName", "major_name", "majorName", &R::MajorName, {}, "专业名称"},
          F{"MajorType", "major_type", "majorType", &R::MajorType, {}, "专业类别"},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild, {}, "专业子类"},
          F{"PlanNum", "plan_num", "planNum", &R::PlanNum, {}, "计划人数"},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects, {}, "主考科目"},
          F{"Limitation", "limitation", "limitation", &R::Limitation, {}, "招生限制"},
          F{"ChineseScoreLimitation", "chinese_score_limitation", "chineseScoreLimitation", &R::ChineseScoreLimitation, {}, "语文最低分(0: 不限)"},
          F{"EnglishScoreLimitation", "english_score_limitation", "englishScoreLimitation", &R::EnglishScoreLimitation, {}, "英语最低分(0: 不限)"},
          F{"CulturalScoreLimitation", "cultural_score_limitation", "culturalScoreLimitation", &R::CulturalScoreLimitation, {}, "文化最低分(0: 不限)"},
          F{"ProfessionalScoreLimitation", "professional_score_limitation", "professionalScoreLimitation", &R::ProfessionalScoreLimitation, {}, "专业最低分(0: 不限)"},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode, {}, "招生代码"},
          F{"Tuition", "tuition", "tuition", &R::Tuition, {}, "学费"},
          F{"Detail", "detail", "detail", &R::Detail, {}, "备注"},
          F{"Category", "category", "category", &R::Category, {}, "科类(文科/理科/物理类/历史类/综合)"},
          F{"Batch", "batch", "batch", &R::Batch, {}, "录取批次"},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability", &R::RulesEnrollProbability, {}, "录取规则"},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator", &R::ProbabilityOperator, {}, "折算公式"},
          F{"PrivateRulesEnrollProbability", "private_rules_enroll_probability", "privateRulesEnrollProbability", &R::PrivateRulesEnrollProbability, {}, "第二录取规则"},
          F{"PrivateProbabilityOperator", "private_probability_operator", "privateProbabilityOperator", &R::PrivateProbabilityOperator, {}, "第二折算公式"},
          F{"RulesEnrollProbabilitySx", "rules_enroll_probability_sx", "rulesEnrollProbabilitySx", &R::RulesEnrollProbabilitySx},
          F{"Kslx", "kslx", "kslx", &R::Kslx, {}, "考试类型"},
          F{"State", "state", "state", &R::State, {}, "状态(大于0: 参与推荐)"},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::admissions
