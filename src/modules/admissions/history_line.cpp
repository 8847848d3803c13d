#include "modules/admissions/history_line.hpp"

namespace modules::admissions {

const record::Description<HistoryLine>& HistoryLine::Describe() {
  using R = HistoryLine;
  using F = record::Field<R>;
  static const record::Description<R> description{
      "entity.HistoryLine",
      {},
      {
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode},
          F{"MajorName", "major_name", "majorName", &R::MajorName},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"Year", "year", "year", &R::Year},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode},
          F{"EnrollNum", "enroll_num", "enrollNum", &R::EnrollNum},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability",
            &R::RulesEnrollProbability},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator",
            &R::ProbabilityOperator},
          F{"AdmissionLine", "admission_line", "admissionLine", &R::AdmissionLine},
          F{"ControlLine", "control_line", "controlLine", &R::ControlLine},
      }};
  return description;
}

}  // namespace modules::admissions
