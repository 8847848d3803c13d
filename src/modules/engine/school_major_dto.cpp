#include "modules/engine/school_major_dto.hpp"

namespace modules::engine {

const record::Description<ZqHistoryMajorEnrollDTO>& ZqHistoryMajorEnrollDTO::Describe() {
  using R = ZqHistoryMajorEnrollDTO;
  using F = record::Field<R>;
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
  static const record::Description<SchoolMajorDTO> description{
      "dto.SchoolMajorDTO", {}, record::InheritAll<SchoolMajorDTO, admissions::MajorPlan>()};
  return description;
}

}  // namespace modules::engine
