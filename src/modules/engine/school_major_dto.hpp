#pragma once
// The engine's working records: a candidate major with its history summaries and one history
// year of a major.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modules/admissions/major_plan.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "record/description.hpp"

namespace modules::engine {

// One history year of a major.
struct ZqHistoryMajorEnrollDTO {
  std::string Year;
  std::string EnrollmentCode;
  std::int64_t EnrollmentCount = 0;  // enroll_num of that year
  std::string RulesEnrollProbability;
  std::string ProbabilityOperator;
  double AdmissionLine = 0;
  double ControlLine = 0;

  static const record::Description<ZqHistoryMajorEnrollDTO>& Describe();
};

// A candidate major. The described fields (the plan) are the columns of the candidate query
// (read by column label); the rest is filled by the history join and the probability pass.
struct SchoolMajorDTO : admissions::MajorPlan {
  // Newer plan columns, selected only where the table has them: the subjects the plan requires
  // (empty: 不限) and its 院校专业组 code.
  std::string SubjectRequirement;
  std::string GroupCode;
  std::map<std::string, ZqHistoryMajorEnrollDTO> HistoryMajorEnrollMap;  // by year
  std::vector<admissions::ZqHistoryMajorEnroll> HistoryMajorEnrollList;  // never filled
  double EnrollProbability = 0;
  double StudentScore = 0;
  double PrivateStudentScore = 0;
  double StudentConvertedScore = 0;  // never filled
  // Empty when the probability is an assessment, else why not (engine/probability_reason.hpp).
  std::string ProbabilityReason;
  // The model the probability came from: "line" or "rank" (engine/probability_model.hpp);
  // empty when it is no assessment.
  std::string ProbabilityModel;

  static const record::Description<SchoolMajorDTO>& Describe();
};

}  // namespace modules::engine
