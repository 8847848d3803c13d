#include "modules/admissions/zq_history_major_enroll.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

const record::Description<ZqHistoryMajorEnroll>& ZqHistoryMajorEnroll::Describe() {
  using R = ZqHistoryMajorEnroll;
  using F = record::Field<R>;
  const auto line = record::Inherit<R, HistoryLine>;
  // clang-format off
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqHistoryMajorEnroll",
      TableName(),
      record::Fields<R>(
          F{"ID", "id", "id", &R::ID},
          line({"SchoolCode"}),
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName},
          F{"InstitutionCode", "institution_code", "institutionCode", &R::InstitutionCode},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode},
          line({"MajorName"}),
          F{"MajorType", "major_type", "majorType", &R::MajorType},
          line({"EnrollmentCode"}),
          F{"Category", "category", "category", &R::Category},
          line({"Year", "EnrollNum"}),
          F{"ScoreLineDifference", "score_line_difference", "scoreLineDifference", &R::ScoreLineDifference},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime},
          F{"SysOrgCode", "sys_org_code", "sysOrgCode", &R::SysOrgCode},
          F{"Detail", "detail", "detail", &R::Detail},
          line({"RulesEnrollProbability", "ControlLine", "AdmissionLine", "ProbabilityOperator", "Batch"}),
          F{"OneVolunteerAdmissionNum", "one_volunteer_admission_num", "oneVolunteerAdmissionNum", &R::OneVolunteerAdmissionNum},
          F{"AdmissionNum", "admission_num", "admissionNum", &R::AdmissionNum},
          F{"ActualPitcherNum", "actual_pitcher_num", "actualPitcherNum", &R::ActualPitcherNum},
          F{"CheckMaster", "check_master", "checkMaster", &R::CheckMaster},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects},
          F{"Tuition", "tuition", "tuition", &R::Tuition},
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "招生省份(为空: 本省)", record::FieldFlags{.optionalColumn = true}})});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
