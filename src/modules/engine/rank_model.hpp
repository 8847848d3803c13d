#pragma once
// The rank model: a student's chance at a major from where its past admission lines stood in
// their years' rank tables. probability = Φ((mean past line rank − student rank) / σ) on the
// 0–100 scale, σ the spread of the major's line ranks (sample standard deviation) held at least
// at a floor, or a fallback when there is one year only. A better (smaller) rank never gives a
// lower probability.
#include <vector>

namespace modules::engine {

struct RankSpread {
  double sigma = 0;       // the spread used
  bool fallback = false;  // one year only (or no spread): the province-wide default was used
};

// The spread of `lineRanks` (at least two for a spread of their own), floored at
// max(kMinRankSigma, kRelativeRankSigmaFloor × their mean); `fallbackSigma` (floored the same way)
// when there is one year only.
inline constexpr double kMinRankSigma = 20;
inline constexpr double kRelativeRankSigmaFloor = 0.05;
RankSpread SpreadOf(const std::vector<double>& lineRanks, double fallbackSigma);

// The province-wide spread for majors with one year of line ranks: the median of the spreads of
// the majors that have two years or more (`lineRanksOfMajors`, one list per major), 0 when none
// has (SpreadOf's floor then holds).
double ProvinceDefaultSigma(const std::vector<std::vector<double>>& lineRanksOfMajors);

// Φ((mean(lineRanks) − studentRank) / sigma) × 100, held within [0, 95] as the line model's
// probabilities are; 0 without line ranks.
double RankModelProbability(double studentRank, const std::vector<double>& lineRanks, double sigma);

}  // namespace modules::engine
