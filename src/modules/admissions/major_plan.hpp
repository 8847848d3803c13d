#pragma once
// The admission plan of one major at one school, as every record about a major carries it: the
// stored plan, the engine's candidates, the calculation rows and the recommended list. Each of
// them derives from it and picks its described members, in its own order.
#include <cstdint>
#include <string>

#include "record/description.hpp"

namespace modules::admissions {

struct MajorPlan {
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

  // Member, column and JSON key of each plan member; not a model of its own.
  static const record::Description<MajorPlan>& Describe();
};

}  // namespace modules::admissions
