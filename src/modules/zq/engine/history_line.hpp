#pragma once
// One usable history row as the engine and the list read it: the keys it is matched by
// (school code, major name, batch, year) and the figures of its summary. The history table
// has three times as many columns; reading only these keeps a save's thousands of rows small.
#include <cstdint>
#include <string>

#include "record/description.hpp"

namespace modules::zq::engine {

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

  static const record::Description<HistoryLine>& Describe();
};

}  // namespace modules::zq::engine
