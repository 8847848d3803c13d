/*
 * Builds the field descriptions through which the record layer handles the two working records.
 * The history record names no columns, while the candidate extends the plan's inherited fields
 * with two columns of its own. Each description is a function-local static, built on the first
 * call and shared by reference afterwards.
 */
#include "modules/engine/school_major_dto.hpp"

namespace modules::engine {

const record::Description<ZqHistoryMajorEnrollDTO>& ZqHistoryMajorEnrollDTO::Describe() {
  using R = ZqHistoryMajorEnrollDTO;
  using F = record::Field<R>;
  // The second entry of each field, its column, is left blank: these values are filled in by code
  // rather than read by column label.
  static const record::Description<R> description{
      "dto.ZqHistoryMajorEnrollDTO",
      {},
      {
          F{"Year", {}, "year", &R::Year},
          F{"EnrollmentCode", {}, "enrollmentCode", &R::EnrollmentCode},
          F{"EnrollmentCount", {}, "enrollmentCount", &R::EnrollmentCount},
          F{"RulesEnrollProbability", {}, "rulesEnrollProbability", &R::RulesEnrollProbability},
          F{"ProbabilityOperator", {}, "probabilityOperator", &R::ProbabilityOperator},
          F{"AdmissionLine", {}, "admissionLine", &R::AdmissionLine},
          F{"ControlLine", {}, "controlLine", &R::ControlLine},
      }};
  return description;
}

const record::Description<SchoolMajorDTO>& SchoolMajorDTO::Describe() {
  using R = SchoolMajorDTO;
  using F = record::Field<R>;
  // Marks a column the candidate query may leave out, since it selects these two only where the
  // plan table has them.
  constexpr record::FieldFlags kOptional{.optionalColumn = true};
  static const record::Description<R> description{
      "dto.SchoolMajorDTO",
      {},
      record::Fields<R>(record::InheritAll<R, admissions::MajorPlan>(),
                        F{"SubjectRequirement",
                          "subject_requirement",
                          "subjectRequirement",
                          &R::SubjectRequirement,
                          {},
                          "选科要求(为空: 不限)",
                          kOptional},
                        F{"GroupCode",
                          "group_code",
                          "groupCode",
                          &R::GroupCode,
                          {},
                          "院校专业组代码",
                          kOptional})};
  return description;
}

}  // namespace modules::engine
