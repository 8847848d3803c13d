#include "modules/engine/score_rules.hpp"

#include <charconv>
#include <cmath>
#include <iterator>

namespace modules::engine {

namespace {

// The whole text as a finite decimal number; anything else (blanks, "inf" and "nan" included)
// gives 0.
double ParseCoefficient(std::string_view text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return 0;
  return value;
}

constexpr std::string_view kSports = "体育类";

// Calls `visit(cultural, coefficient)` for each well-formed "label*coefficient" term, walking
// the "+" terms in place: this runs for every candidate of a save. A label that contains "文"
// weighs the cultural score, any other the professional one.
template <typename Visit>
void ForEachTerm(std::string_view probabilityOperator, Visit visit) {
  std::string_view rest = probabilityOperator;
  while (!rest.empty()) {
    const auto plus = rest.find('+');
    const std::string_view term = rest.substr(0, plus);
    rest = plus == std::string_view::npos ? std::string_view() : rest.substr(plus + 1);
    // Exactly one "*": a label and a coefficient.
    const auto star = term.find('*');
    if (star == std::string_view::npos || term.find('*', star + 1) != std::string_view::npos)
      continue;
    visit(term.substr(0, star).find("文") != std::string_view::npos,
          ParseCoefficient(term.substr(star + 1)));
  }
}

}  // namespace

double round(double value, int places) {
  // Powers of ten up to 1e22 are exact doubles, the same values std::pow gives; the pass calls
  // this twice per candidate, so the common places skip the pow call.
  static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const double factor = places >= 0 && places < static_cast<int>(std::size(kPowersOfTen))
                            ? kPowersOfTen[places]
                            : std::pow(10.0, places);
  return std::round(value * factor) / factor;
}

namespace {

// The text and the parsed expression add the same terms in the same order through these two,
// so that they cannot differ by a rounding.
struct ConvertedSum {
  double culturalValue;
  double professionalValue;
  double score = 0;
  void Add(bool cultural, double coefficient) {
    score += (cultural ? culturalValue : professionalValue) * coefficient;
  }
  [[nodiscard]] double Result() const { return round(score, 4); }
};

struct WeightSum {
  OperatorWeights weights;
  void Add(bool cultural, double coefficient) {
    (cultural ? weights.cultural : weights.professional) += coefficient;
  }
};

}  // namespace

double ConvertIntoScore(double culturalValue, double professionalValue,
                        std::string_view probabilityOperator) {
  ConvertedSum sum{culturalValue, professionalValue};
  ForEachTerm(probabilityOperator,
              [&](bool cultural, double coefficient) { sum.Add(cultural, coefficient); });
  return sum.Result();
}

OperatorWeights WeightsOf(std::string_view probabilityOperator) {
  WeightSum sum;
  ForEachTerm(probabilityOperator,
              [&](bool cultural, double coefficient) { sum.Add(cultural, coefficient); });
  return sum.weights;
}

ScoreExpression::ScoreExpression(std::string_view probabilityOperator) {
  ForEachTerm(probabilityOperator, [this](bool cultural, double coefficient) {
    terms_.push_back({cultural, coefficient});
  });
}

double ScoreExpression::Convert(double culturalValue, double professionalValue) const {
  ConvertedSum sum{culturalValue, professionalValue};
  for (const Term& t : terms_) sum.Add(t.cultural, t.coefficient);
  return sum.Result();
}

OperatorWeights ScoreExpression::Weights() const {
  WeightSum sum;
  for (const Term& t : terms_) sum.Add(t.cultural, t.coefficient);
  return sum.weights;
}

bool CrossingControlLine(std::string_view rulesEnrollProbability, double culturalScore,
                         double professionalScore, double culturalControlLine,
                         double specialControlLine) {
  if (rulesEnrollProbability == "文线专排") return culturalScore >= culturalControlLine;
  if (rulesEnrollProbability == "专过文排") return professionalScore >= specialControlLine;
  // Every other rule, "文过专排主科" included, requires both lines.
  return culturalScore >= culturalControlLine && professionalScore >= specialControlLine;
}

double HistoryScoreDifference(
    std::string_view majorType, std::string_view probabilityOperator,
    const std::map<std::string, engine::ZqHistoryMajorEnrollDTO>& historyMajorEnrollMap,
    std::vector<HistoryYearTerm>* terms, const config::SportsRule& sports) {
  const bool isSports = majorType == kSports;  // the same for every year: compared once
  double sum = 0;
  int validYearCount = 0;
  for (const auto& [year, entry] : historyMajorEnrollMap) {
    const double lineDifference = entry.AdmissionLine - entry.ControlLine;
    double currentDiff = lineDifference;
    bool counts = entry.AdmissionLine > 0 && entry.ControlLine > 0;
    if (counts && isSports) {
      if (entry.Year == sports.WeighedYear && entry.EnrollmentCode != "专过文排" &&
          entry.EnrollmentCode != "文过专排") {
        currentDiff *= 7.5;
      } else if (entry.Year == sports.WeighedYear && entry.EnrollmentCode == "文过专排") {
        currentDiff *= 5;
      } else if (entry.Year == sports.IgnoredYear) {
        counts = false;
      }
    } else if (counts && entry.ProbabilityOperator != probabilityOperator) {
      counts = false;
    }
    // Only an explanation asks for the terms: the save's pass builds none (no allocation).
    if (terms != nullptr) {
      terms->push_back(HistoryYearTerm{year, entry.AdmissionLine, entry.ControlLine, lineDifference,
                                       counts ? currentDiff : 0, counts});
    }
    if (!counts) continue;
    sum += currentDiff;
    ++validYearCount;
  }
  return validYearCount > 0 ? sum / validYearCount : 0;
}

std::map<std::string, double>
ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
    std::string_view majorType, std::string_view probabilityOperator,
    const std::map<std::string, engine::ZqHistoryMajorEnrollDTO>& historyMajorEnrollMap,
    std::vector<HistoryYearTerm>* terms, const config::SportsRule& sports) {
  return {{"scoreDifference", HistoryScoreDifference(majorType, probabilityOperator,
                                                     historyMajorEnrollMap, terms, sports)}};
}

double CommonCheckEnrollProbability(double nowYearDiff, double historyThreeYearDiff) {
  const double now = nowYearDiff;
  const double hist = historyThreeYearDiff;
  if (now == 0 && hist > 0) return 1 / hist * 100 * 0.75;
  if (now == 0 && hist <= 0) return 50;
  if (now > 0 && hist <= 0) return now * 100 * 0.75;
  if (now < 0 && hist <= 0) return 0;
  if (hist != 0) return now / hist * 100 * 0.75;
  return 0;
}

std::string_view OperatorUsed(std::string_view rule, std::string_view probabilityOperator) {
  if (!probabilityOperator.empty()) return probabilityOperator;
  if (rule == "文过专排") return "文*0+专*1";
  if (rule == "专过文排") return "文*1+专*0";
  return probabilityOperator;
}

double CommonCheckEnrollProbabilityBeilv(double probability) {
  // Monotonic: a higher raw value never stores a lower probability. Values up to the cap are
  // kept as they are, so every probability at or below it is what it always was.
  if (probability <= 0) return 0;
  if (probability > kProbabilityCap) return kProbabilityCap;
  return probability;
}

bool OtherScoreJudge(const StudentScore& score, const engine::SchoolMajorDTO& major) {
  if (major.EnglishScoreLimitation > 0 && score.EnglishScore < major.EnglishScoreLimitation)
    return false;
  if (major.CulturalScoreLimitation > 0 && score.CulturalScore < major.CulturalScoreLimitation)
    return false;
  return true;
}

bool HasComputeEnrollProbabilityPermissions(std::string_view nowBatch,
                                            std::string_view majorBatch) {
  return !nowBatch.empty() && !majorBatch.empty();
}

}  // namespace modules::engine
