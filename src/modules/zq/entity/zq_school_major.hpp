/*
 * Holds one row of the zq_school_major table as a plain value, text columns as strings and the
 * plan size, control lines and score limits as numbers. TableName gives the table's name and
 * Describe the record description of the type.
 */
#pragma once
// Admission plan of one major at one school; the candidate list of the probability engine.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::zq::entity {

struct ZqSchoolMajor {
  std::string ID;
  std::string SchoolCode;
  std::string SchoolName;
  std::string MajorCode;
  std::string MajorName;
  std::string MajorType;
  std::string MajorTypeChild;
  std::string MainSubjects;
  std::string EnrollmentCode;
  std::string Category;
  std::string Batch;
  std::string Tuition;
  std::int64_t PlanNum = 0;
  std::string Detail;
  std::string Semester;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  std::string RulesEnrollProbabilitySx;
  std::string RulesEnrollProbability;
  std::string ProbabilityOperator;
  double CulturalControlLine = 0;
  double SpecialControlLine = 0;
  std::string CheckMaster;
  std::string Limitation;
  // OtherScoreLimitationText writes a line for the limits of these names only above 0, so the
  // default 0 reads as no minimum; 90 for English gives "外语成绩不低于90.0分".
  double ProfessionalScoreLimitation = 0;
  double EnglishScoreLimitation = 0;
  double ChineseScoreLimitation = 0;
  double CulturalScoreLimitation = 0;
  std::string Kslx;
  std::string PrivateProbabilityOperator;
  std::string PrivateRulesEnrollProbability;
  std::string State;

  static constexpr std::string_view TableName() { return "zq_school_major"; }
  static const record::Description<ZqSchoolMajor>& Describe();
};

}  // namespace modules::zq::entity
