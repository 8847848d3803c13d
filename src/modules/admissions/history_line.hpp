#pragma once
// The members of a history row that the engine and the list read: the keys it is matched by
// (school code, major name, batch, year) and the figures of its summary. The history table
// has three times as many columns; reading only these keeps a save's thousands of rows small.
// The stored row (ZqHistoryMajorEnroll) derives from it and picks these described members.
#include <cstdint>
#include <string>

#include "record/description.hpp"

namespace modules::admissions {

struct HistoryLine {
  std::string SchoolCode;
  std::string MajorName;
  std::string Batch;
  std::string Year;
  std::string EnrollmentCode;
  std::int64_t EnrollNum = 0;
  std::string RulesEnrollProbability;
  std::string ProbabilityOperator;
  double AdmissionLine = 0;
  double ControlLine = 0;

  // Member, column and JSON key of each member; read as rows by the history statements.
  static const record::Description<HistoryLine>& Describe();
};

}  // namespace modules::admissions
