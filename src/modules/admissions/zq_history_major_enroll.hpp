#pragma once
// One major's enrolment result at one school in one past year. The members the engine reads
// come from HistoryLine.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/admissions/history_line.hpp"
#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqHistoryMajorEnroll : HistoryLine {
  std::string ID;
  std::string SchoolName;
  std::string InstitutionCode;
  std::string MajorCode;
  std::string MajorType;
  std::string Category;
  double ScoreLineDifference = 0;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  std::string SysOrgCode;
  std::string Detail;
  std::int64_t OneVolunteerAdmissionNum = 0;
  std::int64_t AdmissionNum = 0;
  std::int64_t ActualPitcherNum = 0;
  std::string CheckMaster;
  std::string MajorTypeChild;
  std::string MainSubjects;
  std::string Tuition;
  std::string ExamProvince;  // newer, optional column; empty: the home province

  static constexpr std::string_view TableName() { return "zq_history_major_enroll"; }
  static const record::Description<ZqHistoryMajorEnroll>& Describe();
};

}  // namespace modules::admissions
