/*
 * Builds, once, the description that ties each HistoryLine member to its column, its JSON key and
 * a Chinese label, and hands out the same object to every caller.
 */
#include "modules/admissions/history_line.hpp"

namespace modules::admissions {

const record::Description<HistoryLine>& HistoryLine::Describe() {
  using R = HistoryLine;
  using F = record::Field<R>;
  // Built on the first call, which C++ makes thread-safe, so a description elsewhere that picks
  // from this one gets it complete whatever the start-up order. Each entry pairs its names with a
  // member pointer by hand; a wrong pointer of the same type still compiles.
  static const record::Description<R> description{
      "entity.HistoryLine",
      {},
      // clang-format off
      {
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode, {}, "院校代码"},
          F{"MajorName", "major_name", "majorName", &R::MajorName, {}, "专业名称"},
          F{"Batch", "batch", "batch", &R::Batch, {}, "录取批次"},
          F{"Year", "year", "year", &R::Year, {}, "年份"},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode, {}, "招生代码"},
          F{"EnrollNum", "enroll_num", "enrollNum", &R::EnrollNum, {}, "招生人数"},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability", &R::RulesEnrollProbability, {}, "录取规则"},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator", &R::ProbabilityOperator, {}, "折算公式"},
          F{"AdmissionLine", "admission_line", "admissionLine", &R::AdmissionLine, {}, "录取线"},
          F{"ControlLine", "control_line", "controlLine", &R::ControlLine, {}, "控制线"},
      }};
  // clang-format on
  return description;
}

}  // namespace modules::admissions
