/*
 * Supplies the description of an enrolment history record, tying each data member to its field,
 * column and camelCase names, and passes it through the shared column-length step before anyone
 * sees it. HistoryMapper fetches records of this type with SELECT hme.*, so its SQL names no
 * output columns and this table is where the column names are spelled out.
 */
#include "modules/zq/entity/zq_history_major_enroll.hpp"

#include "common/column_lengths.hpp"

namespace modules::zq::entity {

// Callers get a reference to one shared constant object, which stays valid until the program shuts
// down and needs no copy or release.
const record::Description<ZqHistoryMajorEnroll>& ZqHistoryMajorEnroll::Describe() {
  using R = ZqHistoryMajorEnroll;
  using F = record::Field<R>;
  // What is stored is the result of common::WithColumnLengths, not the bare list, so a change to
  // the fields goes inside this call. As a local static, the wrapping runs once, on first use, and
  // not per record.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqHistoryMajorEnroll",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"SchoolCode", "school_code", "schoolCode", &R::SchoolCode},
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName},
          F{"InstitutionCode", "institution_code", "institutionCode", &R::InstitutionCode},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode},
          F{"MajorName", "major_name", "majorName", &R::MajorName},
          F{"MajorType", "major_type", "majorType", &R::MajorType},
          F{"EnrollmentCode", "enrollment_code", "enrollmentCode", &R::EnrollmentCode},
          F{"Category", "category", "category", &R::Category},
          F{"Year", "year", "year", &R::Year},
          F{"EnrollNum", "enroll_num", "enrollNum", &R::EnrollNum},
          F{"ScoreLineDifference", "score_line_difference", "scoreLineDifference", &R::ScoreLineDifference},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime},
          F{"SysOrgCode", "sys_org_code", "sysOrgCode", &R::SysOrgCode},
          F{"Detail", "detail", "detail", &R::Detail},
          F{"RulesEnrollProbability", "rules_enroll_probability", "rulesEnrollProbability", &R::RulesEnrollProbability},
          F{"ControlLine", "control_line", "controlLine", &R::ControlLine},
          F{"AdmissionLine", "admission_line", "admissionLine", &R::AdmissionLine},
          F{"ProbabilityOperator", "probability_operator", "probabilityOperator", &R::ProbabilityOperator},
          F{"Batch", "batch", "batch", &R::Batch},
          F{"OneVolunteerAdmissionNum", "one_volunteer_admission_num", "oneVolunteerAdmissionNum", &R::OneVolunteerAdmissionNum},
          F{"AdmissionNum", "admission_num", "admissionNum", &R::AdmissionNum},
          F{"ActualPitcherNum", "actual_pitcher_num", "actualPitcherNum", &R::ActualPitcherNum},
          F{"CheckMaster", "check_master", "checkMaster", &R::CheckMaster},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects},
          F{"Tuition", "tuition", "tuition", &R::Tuition},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::zq::entity
