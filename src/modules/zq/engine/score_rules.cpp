/*
 * Holds the arithmetic and the yes/no rules behind the probability pass, as functions that keep no
 * state and touch no storage. ConvertIntoScore splits a weighting expression such as 文*1+专*0 and
 * applies it to scores and control lines alike. Past years are averaged into one difference, and
 * the student's own difference is divided by it to give a percentage, which is then banded.
 * Malformed weights count as 0 and years without figures are skipped; neither raises an error.
 */
#include "modules/zq/engine/score_rules.hpp"

#include <charconv>
#include <cmath>
#include <vector>

namespace modules::zq::engine {

namespace {

// The parts are views into text and must not outlive it. Empty text gives one empty part, so the
// result is never empty.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const auto pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

// The whole text as a finite decimal number; anything else (blanks, "inf" and "nan" included)
// gives 0.
double ParseCoefficient(std::string_view text) {
  double value = 0;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Requiring ptr to reach the end rejects trailing characters: 0.5x gives 0, not 0.5.
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return 0;
  return value;
}

constexpr std::string_view kSports = "体育类";

}  // namespace

double round(double value, int places) {
  const double factor = std::pow(10.0, places);
  return std::round(value * factor) / factor;
}

// Sums value times weight over the terms: 400 and 250 under 文*0.5+专*0.5 give 200 + 125 = 325. A
// term without exactly one * is skipped, and a name without 文 takes the professional value.
double ConvertIntoScore(double culturalValue, double professionalValue,
                        std::string_view probabilityOperator) {
  double score = 0;
  if (!probabilityOperator.empty()) {
    for (const auto term : Split(probabilityOperator, '+')) {
      const auto pieces = Split(term, '*');
      if (pieces.size() != 2) continue;
      const double coefficient = ParseCoefficient(pieces[1]);
      const bool cultural = pieces[0].find("文") != std::string_view::npos;
      score += (cultural ? culturalValue : professionalValue) * coefficient;
    }
  }
  return round(score, 4);
}

bool CrossingControlLine(std::string_view rulesEnrollProbability, double culturalScore,
                         double professionalScore, double culturalControlLine,
                         double specialControlLine) {
  // Reaching the line exactly counts as crossing it, here and in the rules below.
  if (rulesEnrollProbability == "文线专排") return culturalScore >= culturalControlLine;
  if (rulesEnrollProbability == "专过文排") return professionalScore >= specialControlLine;
  // Every other rule, "文过专排主科" included, requires both lines.
  return culturalScore >= culturalControlLine && professionalScore >= specialControlLine;
}

std::map<std::string, double>
ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
    std::string_view majorType, std::string_view probabilityOperator,
    const std::map<std::string, dto::ZqHistoryMajorEnrollDTO>& historyMajorEnrollMap,
    std::vector<HistoryYearTerm>* terms) {
  double sum = 0;
  int validYearCount = 0;
  for (const auto& [year, entry] : historyMajorEnrollMap) {
    HistoryYearTerm term{year, entry.AdmissionLine, entry.ControlLine,
                         entry.AdmissionLine - entry.ControlLine};
    // Pushes a copy of term, so for a year that counts, CountedDifference and Used have to be set
    // before the call.
    const auto report = [&] {
      if (terms != nullptr) terms->push_back(term);
    };
    if (entry.AdmissionLine <= 0 || entry.ControlLine <= 0) {
      report();
      continue;
    }
    double currentDiff = entry.AdmissionLine - entry.ControlLine;
    if (majorType == kSports) {
      if (entry.Year == "2024" && entry.EnrollmentCode != "专过文排" &&
          entry.EnrollmentCode != "文过专排") {
        currentDiff *= 7.5;
      } else if (entry.Year == "2024" && entry.EnrollmentCode == "文过专排") {
        currentDiff *= 5;
      } else if (entry.Year == "2023") {
        report();
        continue;
      }
    } else if (entry.ProbabilityOperator != probabilityOperator) {
      report();
      continue;
    }
    term.CountedDifference = currentDiff;
    term.Used = true;
    report();
    sum += currentDiff;
    ++validYearCount;
  }
  // Skipped years do not enter the divisor: differences of 30 and 50 with a third year skipped
  // average 40.
  const double average = validYearCount > 0 ? sum / validYearCount : 0;
  return {{"scoreDifference", average}};
}

// The cases with a zero lead or a non-positive history come first, so the ratio at the end divides
// by a positive number. A student exactly on the line against a history of 50 gets 1 / 50 * 100 *
// 0.75 = 1.5. A negative lead over a positive history gives a negative ratio, which the banding
// turns into 0.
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

// Bands the ratio: 160 becomes 95, 120 becomes 85, 60 stays 60.
double CommonCheckEnrollProbabilityBeilv(double probability) {
  if (probability > 150) return 95;
  if (probability > 100) return 85;
  if (probability <= 0) return 0;
  return probability;
}

// A limit of 0 or less means no limit, and a score equal to the limit passes.
bool OtherScoreJudge(const StudentScore& score, const dto::SchoolMajorDTO& major) {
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

}  // namespace modules::zq::engine
