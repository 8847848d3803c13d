#include "modules/forms/form_odds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace modules::forms {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

double NormalCdf(double x) {
  return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

// The line of a stored probability in the draw's units.
double ThresholdOf(double probability) {
  return NormalQuantile(std::clamp(probability, 0.0, 100.0) / 100);
}

// Uniform in [0, 1) from the top 53 bits, so every standard library draws the same numbers
// (the distributions of <random> may differ between them; the engine may not).
double Uniform(std::mt19937_64& rng) {
  return static_cast<double>(rng() >> 11) * 0x1.0p-53;
}

// Uniform in (0, 1): the common shift is drawn through Φ⁻¹, which is infinite at 0.
double OpenUniform(std::mt19937_64& rng) {
  return (static_cast<double>(rng() >> 11) + 0.5) * 0x1.0p-53;
}

struct Thresholds {
  std::vector<double> Listed;
  std::vector<double> Unlisted;
};

}  // namespace

double NormalQuantile(double p) {
  if (!(p > 0)) return -kInfinity;
  if (!(p < 1)) return kInfinity;
  // Acklam's rational approximation (relative error below 1.2e-9), then one Halley step on Φ.
  static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                 -2.759285104469687e+02, 1.383577518672690e+02,
                                 -3.066479806614716e+01, 2.506628277459239e+00};
  static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                 -1.556989798598866e+02, 6.680131188771972e+01,
                                 -1.328068155288572e+01};
  static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                 -2.400758277161838e+00, -2.549732539343734e+00,
                                 4.374664141464968e+00,  2.938163982698783e+00};
  static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                 2.445134137142996e+00, 3.754408661907416e+00};
  constexpr double kLow = 0.02425;
  const auto tail = [&](double q) {
    return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
           ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
  };
  double x = 0;
  if (p < kLow) {
    x = tail(std::sqrt(-2 * std::log(p)));
  } else if (p > 1 - kLow) {
    x = -tail(std::sqrt(-2 * std::log1p(-p)));
  } else {
    const double q = p - 0.5;
    const double r = q * q;
    x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
        (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
  }
  const double e = NormalCdf(x) - p;
  const double u = e * std::sqrt(2 * std::numbers::pi) * std::exp(x * x / 2);
  return x - u / (1 + x * u / 2);
}

std::uint64_t OddsSeedOf(std::string_view formID) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char ch : formID) {
    hash ^= static_cast<unsigned char>(ch);
    hash *= 1099511628211ULL;
  }
  return hash;
}

OddsOutcome SimulateFiling(const std::vector<OddsChoice>& choices, FilingRule rule,
                           std::uint64_t seed, int draws) {
  const double common = std::sqrt(kCommonShiftShare);
  const double spread = std::sqrt(1 - kCommonShiftShare);
  std::vector<Thresholds> lines;
  lines.reserve(choices.size());
  for (const auto& choice : choices) {
    Thresholds t;
    for (const double p : choice.Listed) t.Listed.push_back(ThresholdOf(p));
    for (const double p : choice.Unlisted) t.Unlisted.push_back(ThresholdOf(p));
    lines.push_back(std::move(t));
  }

  std::vector<std::vector<long>> landed(choices.size());
  for (std::size_t c = 0; c < choices.size(); ++c) landed[c].assign(choices[c].Listed.size(), 0);
  std::vector<long> reassigned(choices.size(), 0);
  std::vector<long> rejected(choices.size(), 0);
  long slid = 0;

  // Every draw takes the same numbers from the generator, one per major whether it is asked or
  // not: draw k is the same year under either rule and whatever chance an entry is given, so two
  // answers on one form differ by what changed, not by the luck of the draws.
  std::size_t majors = 0;
  for (const auto& t : lines) majors += t.Listed.size() + t.Unlisted.size();
  std::vector<double> own(majors);
  std::mt19937_64 rng(seed);
  for (int draw = 0; draw < draws; ++draw) {
    const double shift = common * NormalQuantile(OpenUniform(rng));
    for (auto& u : own) u = Uniform(rng);
    auto next = own.begin();
    bool placed = false;
    for (std::size_t c = 0; c < choices.size() && !placed; ++c) {
      const double margin = rule == FilingRule::Sequential && c > 0 ? kSequentialMargin : 0;
      // Given the year's shift, a major's own movement takes the student with probability
      // Φ((line − margin − shift) / √(1−ρ)).
      const auto takes = [&](double line, double u) {
        return line != -kInfinity && u < NormalCdf((line - margin - shift) / spread);
      };
      const auto& listed = lines[c].Listed;
      const auto& unlisted = lines[c].Unlisted;
      const auto listedDraws = next;
      const auto unlistedDraws = next + static_cast<std::ptrdiff_t>(listed.size());
      next = unlistedDraws + static_cast<std::ptrdiff_t>(unlisted.size());
      for (std::size_t m = 0; m < listed.size() && !placed; ++m)
        if (takes(listed[m], listedDraws[static_cast<std::ptrdiff_t>(m)])) {
          ++landed[c][m];
          placed = true;
        }
      if (placed) break;
      for (std::size_t m = 0; m < unlisted.size() && !placed; ++m)
        if (takes(unlisted[m], unlistedDraws[static_cast<std::ptrdiff_t>(m)])) {
          // The group takes the student; the filing of this draw ends here either way.
          ++(choices[c].Reassignment ? reassigned[c] : rejected[c]);
          if (!choices[c].Reassignment) ++slid;
          placed = true;
        }
    }
    if (!placed) ++slid;
  }

  OddsOutcome out;
  out.Draws = draws;
  const auto share = [draws](long count) {
    return draws > 0 ? static_cast<double>(count) / draws : 0.0;
  };
  for (std::size_t c = 0; c < choices.size(); ++c) {
    std::vector<double> shares;
    shares.reserve(landed[c].size());
    for (const long n : landed[c]) shares.push_back(share(n));
    out.Landing.push_back(std::move(shares));
    out.Reassigned.push_back(share(reassigned[c]));
    out.Rejected.push_back(share(rejected[c]));
  }
  out.Slide = draws > 0 ? share(slid) : 1.0;
  return out;
}

}  // namespace modules::forms
