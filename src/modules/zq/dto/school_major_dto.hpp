#pragma once
// The engine's working records: a candidate major with its history summaries and one history
// year of a major.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modules/zq/entity/zq_history_major_enroll.hpp"
#include "record/description.hpp"

namespace modules::zq::dto {

// One history year of a major.
struct ZqHistoryMajorEnrollDTO {
  std::string Year;
  std::string EnrollmentCode;
  std::int64_t EnrollmentCount = 0;  // never filled
  std::string RulesEnrollProbability;
  std::string ProbabilityOperator;
  double AdmissionLine = 0;
  double ControlLine = 0;
};

// A candidate major. The described fields are the columns of the candidate query (read by
// column label); the rest is filled by the history join and the probability pass.
struct SchoolMajorDTO {
  std::string SchoolCode;
  std::string SchoolName;
  std::string MajorCode;
  std::string MajorName;
  std::string MajorType;
  std::string MajorTypeChild;
  std::int64_t PlanNum = 0;
  std::string MainSubjects;
  std::string Limitation;
  double ChineseScoreLimitation = 0;
  double EnglishScoreLimitation = 0;
  double CulturalScoreLimitation = 0;
  double ProfessionalScoreLimitation = 0;
  std::string EnrollmentCode;
  std::string Tuition;
  std::string Detail;
  std::string Category;
  std::string Batch;
  std::string RulesEnrollProbability;
  std::string ProbabilityOperator;
  std::string PrivateRulesEnrollProbability;
  std::string PrivateProbabilityOperator;
  std::string RulesEnrollProbabilitySx;
  std::string Kslx;
  std::string State;
  std::map<std::string, ZqHistoryMajorEnrollDTO> HistoryMajorEnrollMap;  // by year
  std::vector<entity::ZqHistoryMajorEnroll> HistoryMajorEnrollList;      // never filled
  double EnrollProbability = 0;
  double StudentScore = 0;
  double PrivateStudentScore = 0;
  double StudentConvertedScore = 0;  // never filled
  std::string FirstLevelDiscipline;

  static const record::Description<SchoolMajorDTO>& Describe();
};

}  // namespace modules::zq::dto
