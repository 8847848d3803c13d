#pragma once
// The engine's stateless rules: score conversion by an operator expression, the control-line
// test, the history difference and the probability formula. No storage, no state.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/season.hpp"
#include "modules/engine/probability_trace.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "modules/engine/student_score.hpp"

namespace modules::engine {

// Weighted score by an expression of "label*coefficient" terms joined by "+": a label that
// contains "文" weighs the cultural value, any other the professional one. Malformed terms
// add nothing. Rounded to four places.
double ConvertIntoScore(double culturalValue, double professionalValue,
                        std::string_view probabilityOperator);

// The coefficients an expression gives each score, summed over its terms (malformed terms
// give nothing): "文*1+专*0" weighs the cultural score 1 and the professional one 0.
struct OperatorWeights {
  double cultural = 0;
  double professional = 0;
};
OperatorWeights WeightsOf(std::string_view probabilityOperator);

// An expression parsed once into its well-formed terms, for a pass that converts thousands of
// candidates by the same few expressions: Convert gives exactly (bit for bit) what
// ConvertIntoScore gives on the text, Weights what WeightsOf gives.
class ScoreExpression {
 public:
  explicit ScoreExpression(std::string_view probabilityOperator);

  [[nodiscard]] double Convert(double culturalValue, double professionalValue) const;
  [[nodiscard]] OperatorWeights Weights() const;

 private:
  struct Term {
    bool cultural = false;
    double coefficient = 0;
  };
  std::vector<Term> terms_;
};

// Nearest value with `places` decimals, halves away from zero.
double round(double value, int places);

// Whether the student passes the control line(s) that the admission rule names.
bool CrossingControlLine(std::string_view rulesEnrollProbability, double culturalScore,
                         double professionalScore, double culturalControlLine,
                         double specialControlLine);

// Average margin of the major's admission line over the province control line across its
// history years (0 when no year counts). With `terms`, each year of the map is also reported
// there, counted or not.
double HistoryScoreDifference(
    std::string_view majorType, std::string_view probabilityOperator,
    const std::map<std::string, engine::ZqHistoryMajorEnrollDTO>& historyMajorEnrollMap,
    std::vector<HistoryYearTerm>* terms = nullptr,
    const config::SportsRule& sports = config::SeasonSportsRule());

// HistoryScoreDifference under the key "scoreDifference".
std::map<std::string, double>
ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
    std::string_view majorType, std::string_view probabilityOperator,
    const std::map<std::string, engine::ZqHistoryMajorEnrollDTO>& historyMajorEnrollMap,
    std::vector<HistoryYearTerm>* terms = nullptr,
    const config::SportsRule& sports = config::SeasonSportsRule());

// Raw probability in percent from this year's margin and the historical one.
double CommonCheckEnrollProbability(double nowYearDiff, double historyThreeYearDiff);

// The expression the rules use for a major: its own, or the one its rule implies when it names
// none (文过专排 ranks by the professional score, 专过文排 by the cultural one).
std::string_view OperatorUsed(std::string_view rule, std::string_view probabilityOperator);

// The highest probability the engine states: no history makes admission certain.
inline constexpr double kProbabilityCap = 95;

// Maps a raw probability into the stored range, never decreasing: <= 0 -> 0, up to the cap as
// it is, above it the cap.
double CommonCheckEnrollProbabilityBeilv(double probability);

// Whether the student meets the major's English and cultural minimums (0 means none).
bool OtherScoreJudge(const StudentScore& score, const engine::SchoolMajorDTO& major);

// Whether both the current batch and the major's batch are set.
bool HasComputeEnrollProbabilityPermissions(std::string_view nowBatch, std::string_view majorBatch);

}  // namespace modules::engine
