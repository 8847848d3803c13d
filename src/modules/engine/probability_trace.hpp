#pragma once
// What the probability pass did for one candidate, step by step, for the explanation of a
// stored probability. The pass fills it only when asked; the save never does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/admissions/zq_history_score_control_line.hpp"

namespace modules::engine {

// Where the pass stopped for a candidate, in the order it tests.
enum class ProbabilityOutcome {
  NoControlLine,           // no line for the batch (nor the fallback): zeros kept
  NoRule,                  // the plan names no rule: zeros kept
  FixedWithoutOperator,    // a rule without an expression: the fixed value
  LimitNotMet,             // an English or cultural minimum not reached: 0
  ExcludedSportsSchool,    // a sports plan of a school that gets no probability: 0
  ControlLineNotCrossed,   // below the line(s) the rule names: 0
  NoBatch,                 // no batch to compare with: 0
  MainSubjectRule,         // the main-subject rule, judged without its full history: 0
  NoConvertedControlLine,  // the line converted by the expression is not positive: 0
  NoUsableHistory,         // no history year counts: 0
  Computed,                // the formula ran
};

// One history year as the average margin saw it.
struct HistoryYearTerm {
  std::string Year;
  double AdmissionLine = 0;
  double ControlLine = 0;
  double LineDifference = 0;     // admission line minus control line
  double CountedDifference = 0;  // what the year adds to the average (sports years are weighted)
  bool Used = false;             // whether the year counts in the average
};

// One history year as the rank model saw it: a counted year with a table.
struct RankYearTerm {
  std::string Year;
  double AdmissionLine = 0;
  std::int64_t LineRank = 0;  // the rank the admission line stood at in that year's table
};

// The rank model's figures for one candidate.
struct RankModelTrace {
  std::string ScoreKind;  // composite, cultural, professional
  std::string Province;   // the tables' exam province
  std::string SeasonYear;
  double StudentScore = 0;  // the student's score of the kind
  std::int64_t StudentRank = 0;
  std::int64_t Cohort = 0;  // students this season's table counts
  std::vector<RankYearTerm> Years;
  // Counted years whose table is missing: skipped.
  std::vector<std::string> YearsWithoutTable;
  double MeanLineRank = 0;
  double Sigma = 0;
  // One year only: the spread is the province-wide default (or the floor, when the pass had no
  // major with two years to take a default from).
  bool SigmaFallback = false;
  double ProvinceDefaultSigma = 0;
  double Z = 0;               // (mean line rank − student rank) ÷ σ
  double RawProbability = 0;  // Φ(z) × 100, before holding it within [0, 95]
};

struct ProbabilityTrace {
  ProbabilityOutcome Outcome = ProbabilityOutcome::NoControlLine;
  std::string Rule;
  std::string Operator;  // the expression used (implied by the rule when the plan has none)
  bool OperatorImplied = false;
  // The plan names no expression and the student was ranked by the province's composite score.
  bool ByComposite = false;
  std::optional<admissions::ZqHistoryScoreControlLine> ControlLine;  // the line of the batch used
  double StudentConvertedScore = 0;
  double ConvertedControlLine = 0;
  double NowYearDiff = 0;
  double HistoryDiff = 0;
  double RawProbability = 0;  // before mapping into the stored range
  std::vector<HistoryYearTerm> Years;
  // The model the stored probability came from (engine/probability_model.hpp); empty when it
  // is no assessment. With the rank model, its figures (the line model's above stay unset past
  // the converted score).
  std::string Model;
  std::optional<RankModelTrace> Rank;
};

}  // namespace modules::engine
