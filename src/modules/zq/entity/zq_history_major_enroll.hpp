/*
 * Plain data for a history row, with its table name and description; numbers start at 0, which the
 * probability rules treat as a missing line.
 */
#pragma once
// One major's enrolment result at one school in one past year.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::zq::entity {

struct ZqHistoryMajorEnroll {
  std::string ID;
  std::string SchoolCode;
  std::string SchoolName;
  std::string InstitutionCode;
  std::string MajorCode;
  std::string MajorName;
  std::string MajorType;
  std::string EnrollmentCode;
  std::string Category;
  // Text, not a number: the scoring rules compare it with literals such as "2024".
  std::string Year;
  std::int64_t EnrollNum = 0;
  double ScoreLineDifference = 0;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  std::string SysOrgCode;
  std::string Detail;
  std::string RulesEnrollProbability;
  double ControlLine = 0;
  // A year counts towards the average only when this and ControlLine are both above 0.
  double AdmissionLine = 0;
  std::string ProbabilityOperator;
  std::string Batch;
  std::int64_t OneVolunteerAdmissionNum = 0;
  std::int64_t AdmissionNum = 0;
  std::int64_t ActualPitcherNum = 0;
  std::string CheckMaster;
  std::string MajorTypeChild;
  std::string MainSubjects;
  std::string Tuition;

  // HistoryMapper writes the same table name out in its SQL, so the two must change together.
  static constexpr std::string_view TableName() { return "zq_history_major_enroll"; }
  static const record::Description<ZqHistoryMajorEnroll>& Describe();
};

}  // namespace modules::zq::entity
