#pragma once
// Why a recommended major got its probability: the figures the engine used, the minimums of the
// plan, the steps in short lines and, when the probability is 0 or unknown, the reason.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "record/description.hpp"

namespace modules::recommend {

// One history year of the major as the average margin saw it.
struct ExplainYearDTO {
  std::string Year;
  double AdmissionLine = 0;
  double ControlLine = 0;
  double LineDifference = 0;  // admission line minus control line
  double StudentConvertedScore = 0;
  double ScoreAgainstAdmissionLine = 0;  // the student's converted score minus the admission line
  bool Used = false;

  static const record::Description<ExplainYearDTO>& Describe();
};

// This year's control lines of the batch the engine compared with.
struct ExplainControlLinesDTO {
  std::string Batch;
  double CulturalScore = 0;
  double ProfessionalScore = 0;
  double ConvertedScore = 0;  // both lines weighed by the major's expression

  static const record::Description<ExplainControlLinesDTO>& Describe();
};

// One minimum score the plan sets.
struct ExplainLimitDTO {
  std::string Name;
  double Required = 0;
  double Actual = 0;
  bool Met = false;

  static const record::Description<ExplainLimitDTO>& Describe();
};

// One term of the explanation defined in plain words.
struct ExplainTermDTO {
  std::string Term;
  std::string Definition;

  static const record::Description<ExplainTermDTO>& Describe();
};

// One history year as the rank model placed it.
struct ExplainRankYearDTO {
  std::string Year;
  double AdmissionLine = 0;
  std::int64_t LineRank = 0;  // where the admission line stood in that year's table

  static const record::Description<ExplainRankYearDTO>& Describe();
};

// The rank model's figures: the student's rank, the ranks of the past lines, the spread and
// the formula with its numbers.
struct ExplainRankDTO {
  std::string ScoreKind;  // composite, cultural, professional
  double Score = 0;       // the student's score of that kind
  std::string Province;
  std::string SeasonYear;
  std::int64_t StudentRank = 0;
  std::int64_t Cohort = 0;
  std::vector<ExplainRankYearDTO> Years;
  std::vector<std::string> YearsWithoutTable;
  double MeanLineRank = 0;
  double Sigma = 0;
  bool SigmaFromProvinceDefault = false;
  double ProvinceDefaultSigma = 0;
  double Z = 0;
  double RawProbability = 0;
  std::string Formula;

  static const record::Description<ExplainRankDTO>& Describe();
};

struct MajorExplanationDTO {
  std::string SchoolCode;
  std::string SchoolName;
  std::string MajorCode;
  std::string MajorName;
  std::string EnrollmentCode;
  std::string Batch;
  std::string Rule;
  std::string Operator;
  // The rule and expression the engine used: the plan's own (private) ones, the expression
  // implied by the rule when the plan names none. The list rows show the same.
  std::string RuleUsed;
  std::string OperatorUsed;
  double StudentScore = 0;           // the converted score as the list shows it
  double StudentConvertedScore = 0;  // the student's marks weighed by the expression
  double EnrollProbability = 0;
  bool ProbabilityKnown = true;
  std::string ProbabilityReason;  // empty (null) when known: engine/probability_reason.hpp
  std::string ProbabilityModel;   // line, rank; empty (null) when not known
  std::string Band;               // empty: none (written as null)
  // Two or three plain sentences: the rule, the student against the past lines, the chance.
  std::string Summary;
  std::vector<ExplainTermDTO> Glossary;
  std::vector<ExplainYearDTO> Years;
  std::optional<ExplainControlLinesDTO> ControlLines;
  std::optional<ExplainRankDTO> Rank;  // the rank model's figures; none with the line model
  std::vector<ExplainLimitDTO> Limits;
  std::vector<std::string> Steps;
  std::string Reason;  // empty: none (written as null)
  // The parts of the plan's subject requirement the student's subjects do not meet; empty when
  // the student may apply (the plan is then a candidate).
  std::vector<std::string> MissingSubjects;
  // How often the stored backtest's predictions of this band came true (observed_rate.hpp);
  // absent (null) without a band or a stored backtest.
  std::optional<double> ObservedRate;
  std::string ObservedNote;  // empty (null) with no rate

  static const record::Description<MajorExplanationDTO>& Describe();
};

// The explanation as JSON: the described members, an empty band or reason as null.
std::string ToJson(const MajorExplanationDTO& explanation);

}  // namespace modules::recommend
