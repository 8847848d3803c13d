#pragma once
// One computed row per stored score and candidate major; the recommendations read them by score id.
// Rows may live in another table of the same shape (the score keeps its table name).
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::zq::entity {

struct ZqCalculationMajor {
  std::string ID;
  std::string ScoreID;
  std::string SchoolCode;
  std::string MajorCode;
  std::string MajorName;
  std::string EnrollmentCode;
  std::string Tuition;
  std::string Detail;
  std::string Category;
  std::string RulesEnrollProbability;
  std::string Batch;
  double StudentOldConvertedScore = 0;
  double StudentConvertedScore = 0;
  double EnrollProbability = 0;
  std::string ProbabilityOperator;
  record::Time CreateTime;
  std::string MajorType;
  std::string MajorTypeChild;
  std::int64_t PlanNum = 0;
  std::string MainSubjects;
  std::string Limitation;
  std::string OtherScoreLimitation;
  std::string RulesEnrollProbabilitySx;
  std::string Kslx;
  double PrivateStudentConvertedScore = 0;
  std::string PrivateRulesEnrollProbability;
  std::string PrivateProbabilityOperator;
  std::string State;

  static constexpr std::string_view TableName() { return "zq_calculation_major_2025_2"; }
  static const record::Description<ZqCalculationMajor>& Describe();
};

}  // namespace modules::zq::entity
