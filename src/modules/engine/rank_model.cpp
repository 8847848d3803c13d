/*
 * Turns past line ranks into a floored spread and then a probability. Majors with two or more
 * years supply the median spread that SpreadOf takes as fallback for the rest.
 */
#include "modules/engine/rank_model.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "modules/engine/score_rules.hpp"

namespace modules::engine {

namespace {

double Mean(const std::vector<double>& values) {
  return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// A mean of 1000 gives 50; below a mean of 400 the fixed minimum of 20 holds.
double Floor(double mean) {
  return std::max(kMinRankSigma, kRelativeRankSigmaFloor * mean);
}

}  // namespace

RankSpread SpreadOf(const std::vector<double>& lineRanks, double fallbackSigma) {
  const double mean = lineRanks.empty() ? 0 : Mean(lineRanks);
  if (lineRanks.size() < 2) return {std::max(fallbackSigma, Floor(mean)), true};
  double squares = 0;
  for (const double r : lineRanks) squares += (r - mean) * (r - mean);
  const double sd = std::sqrt(squares / static_cast<double>(lineRanks.size() - 1));
  return {std::max(sd, Floor(mean)), false};
}

double ProvinceDefaultSigma(const std::vector<std::vector<double>>& lineRanksOfMajors) {
  std::vector<double> spreads;
  for (const auto& ranks : lineRanksOfMajors)
    if (ranks.size() >= 2) spreads.push_back(SpreadOf(ranks, 0).sigma);
  if (spreads.empty()) return 0;
  const auto middle = spreads.begin() + static_cast<std::ptrdiff_t>(spreads.size() / 2);
  std::nth_element(spreads.begin(), middle, spreads.end());
  if (spreads.size() % 2 == 1) return *middle;
  // nth_element leaves no larger value before the middle, so their maximum is the other central
  // one: 20, 30, 50, 80 gives (50 + 30) / 2 = 40.
  return (*middle + *std::max_element(spreads.begin(), middle)) / 2;
}

double RankModelProbability(double studentRank, const std::vector<double>& lineRanks,
                            double sigma) {
  // The empty check must precede Mean, which divides by the size; the negated comparison also
  // turns away a NaN sigma.
  if (lineRanks.empty() || !(sigma > 0)) return 0;
  const double z = (Mean(lineRanks) - studentRank) / sigma;
  const double phi = 0.5 * std::erfc(-z / std::sqrt(2.0));
  return CommonCheckEnrollProbabilityBeilv(phi * 100);
}

}  // namespace modules::engine
