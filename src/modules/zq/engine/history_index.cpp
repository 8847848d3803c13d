/*
 * Condenses a history line into the summary AttachHistory stores per year; it runs for matched
 * lines only, so a year without history has no entry.
 */
#include "modules/zq/engine/history_index.hpp"

namespace modules::zq::engine {

dto::ZqHistoryMajorEnrollDTO HistorySummary(const entity::HistoryLine& row) {
  dto::ZqHistoryMajorEnrollDTO d;
  d.Year = row.Year;
  d.EnrollmentCode = row.EnrollmentCode;
  d.EnrollmentCount = row.EnrollNum;
  d.RulesEnrollProbability = row.RulesEnrollProbability;
  d.ProbabilityOperator = row.ProbabilityOperator;
  d.AdmissionLine = row.AdmissionLine;
  d.ControlLine = row.ControlLine;
  return d;
}

}  // namespace modules::zq::engine
