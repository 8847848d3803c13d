/*
 * Copies what a year's summary needs from a history row; school, major name and batch are left
 * out, as AttachHistory matches on them beforehand.
 */
#include "modules/engine/history_index.hpp"

namespace modules::engine {

engine::ZqHistoryMajorEnrollDTO HistorySummary(const admissions::HistoryLine& row) {
  engine::ZqHistoryMajorEnrollDTO d;
  d.Year = row.Year;
  d.EnrollmentCode = row.EnrollmentCode;
  d.EnrollmentCount = row.EnrollNum;
  d.RulesEnrollProbability = row.RulesEnrollProbability;
  d.ProbabilityOperator = row.ProbabilityOperator;
  d.AdmissionLine = row.AdmissionLine;
  d.ControlLine = row.ControlLine;
  return d;
}

}  // namespace modules::engine
