/*
 * Maps one school's plan for a major to its table. Most of the plan itself comes from MajorPlan's
 * fields, while the id, semester, audit members, control lines and newer columns are declared
 * here. Describe joins both into one shared description.
 */
#include "modules/admissions/zq_school_major.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// The four score limits are separate columns in this table, unlike in ZqCalculationMajor's
// description, which has a single OtherScoreLimitation. A limit added to MajorPlan therefore needs
// its name in the lists below to be stored with the plan.
const record::Description<ZqSchoolMajor>& ZqSchoolMajor::Describe() {
  using R = ZqSchoolMajor;
  using F = record::Field<R>;
  // Each call brings in a run of base fields by name, so the lists can be split wherever the
  // record's own columns come between them, as Semester does after Detail.
  const auto plan = record::Inherit<R, MajorPlan>;
  // Shared by the three newer columns at the end of the list. The flag marks a column that a table
  // may lack, so a field added later for existing tables needs it too.
  constexpr record::FieldFlags kOptional{.optionalColumn = true};
  // clang-format off
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqSchoolMajor",
      TableName(),
      record::Fields<R>(
          F{"ID", "id", "id", &R::ID},
          plan({"SchoolCode", "SchoolName", "MajorCode", "MajorName", "MajorType", "MajorTypeChild",
                "MainSubjects", "EnrollmentCode", "Category", "Batch", "Tuition", "PlanNum", "Detail"}),
          F{"Semester", "semester", "semester", &R::Semester, {}, "学期"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建时间"},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy, {}, "修改人"},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime, {}, "修改时间"},
          plan({"RulesEnrollProbabilitySx", "RulesEnrollProbability", "ProbabilityOperator"}),
          F{"CulturalControlLine", "cultural_control_line", "culturalControlLine", &R::CulturalControlLine, {}, "文化控制线"},
          F{"SpecialControlLine", "special_control_line", "specialControlLine", &R::SpecialControlLine, {}, "专业控制线"},
          F{"CheckMaster", "check_master", "checkMaster", &R::CheckMaster},
          plan({"Limitation", "ProfessionalScoreLimitation", "EnglishScoreLimitation",
                "ChineseScoreLimitation", "CulturalScoreLimitation", "Kslx",
                "PrivateProbabilityOperator", "PrivateRulesEnrollProbability", "State"}),
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "招生省份(为空: 本省)", kOptional},
          F{"SubjectRequirement", "subject_requirement", "subjectRequirement", &R::SubjectRequirement, {}, "选科要求(不限/物理/物理+化学/化学或生物…；为空: 不限)", kOptional},
          F{"GroupCode", "group_code", "groupCode", &R::GroupCode, {}, "院校专业组代码", kOptional})});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
