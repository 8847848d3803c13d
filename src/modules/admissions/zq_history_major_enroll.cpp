/*
 * Describes one past enrolment result to the record layer through column names, JSON names and
 * column comments. Members that live in HistoryLine come in through record::Inherit, and the rest
 * are declared here field by field. Callers share the one resulting description, and
 * DescribeHistoryEnrollModel takes its model name as the key for the API example.
 */
#include "modules/admissions/zq_history_major_enroll.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// A new struct member stays outside the table mapping until it gets an entry here. A column that
// older tables may lack also needs the optionalColumn flag, as ExamProvince has.
const record::Description<ZqHistoryMajorEnroll>& ZqHistoryMajorEnroll::Describe() {
  using R = ZqHistoryMajorEnroll;
  using F = record::Field<R>;
  // Takes over HistoryLine's fields for this record so that they can stand among its own, for
  // example Year and EnrollNum between Category and ScoreLineDifference. The names are plain
  // strings, so renaming a field in HistoryLine has to be followed in these lists.
  const auto line = record::Inherit<R, HistoryLine>;
  // clang-format off
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqHistoryMajorEnroll",
      TableName(),
      record::Fields<R>(
          F{"ID", "id", "id", &R::ID},
          line({"SchoolCode"}),
          F{"SchoolName", "school_name", "schoolName", &R::SchoolName, {}, "院校名称"},
          F{"InstitutionCode", "institution_code", "institutionCode", &R::InstitutionCode, {}, "院校机构代码"},
          F{"MajorCode", "major_code", "majorCode", &R::MajorCode, {}, "专业代码"},
          line({"MajorName"}),
          F{"MajorType", "major_type", "majorType", &R::MajorType, {}, "专业类别"},
          line({"EnrollmentCode"}),
          F{"Category", "category", "category", &R::Category, {}, "科类"},
          line({"Year", "EnrollNum"}),
          F{"ScoreLineDifference", "score_line_difference", "scoreLineDifference", &R::ScoreLineDifference, {}, "线差"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建时间"},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy, {}, "修改人"},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime, {}, "修改时间"},
          F{"SysOrgCode", "sys_org_code", "sysOrgCode", &R::SysOrgCode, {}, "所属机构代码"},
          F{"Detail", "detail", "detail", &R::Detail, {}, "备注"},
          line({"RulesEnrollProbability", "ControlLine", "AdmissionLine", "ProbabilityOperator", "Batch"}),
          F{"OneVolunteerAdmissionNum", "one_volunteer_admission_num", "oneVolunteerAdmissionNum", &R::OneVolunteerAdmissionNum, {}, "一志愿录取人数"},
          F{"AdmissionNum", "admission_num", "admissionNum", &R::AdmissionNum, {}, "录取人数"},
          F{"ActualPitcherNum", "actual_pitcher_num", "actualPitcherNum", &R::ActualPitcherNum, {}, "实际投档人数"},
          F{"CheckMaster", "check_master", "checkMaster", &R::CheckMaster},
          F{"MajorTypeChild", "major_type_child", "majorTypeChild", &R::MajorTypeChild, {}, "专业子类"},
          F{"MainSubjects", "main_subjects", "mainSubjects", &R::MainSubjects, {}, "主考科目"},
          F{"Tuition", "tuition", "tuition", &R::Tuition, {}, "学费"},
          F{"ExamProvince", "exam_province", "examProvince", &R::ExamProvince, {}, "招生省份(为空: 本省)", record::FieldFlags{.optionalColumn = true}})});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
