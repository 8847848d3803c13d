#pragma once
// Admission plan of one major at one school; the candidate list of the probability engine.
#include <string>
#include <string_view>

#include "modules/admissions/major_plan.hpp"
#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqSchoolMajor : MajorPlan {
  std::string ID;
  std::string Semester;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  double CulturalControlLine = 0;
  double SpecialControlLine = 0;
  std::string CheckMaster;
  // Newer, optional columns: the exam province the plan admits from (empty: the home province),
  // the subjects it requires (empty: 不限) and its 院校专业组 code.
  std::string ExamProvince;
  std::string SubjectRequirement;
  std::string GroupCode;

  static constexpr std::string_view TableName() { return "zq_school_major"; }
  static const record::Description<ZqSchoolMajor>& Describe();
};

}  // namespace modules::admissions
