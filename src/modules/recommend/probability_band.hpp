#pragma once
// The four probability bands of the recommended list, from the lowest chances to the highest.
// The list's counts and band filter and every band a form shows come from these bounds.
#include <array>
#include <string_view>

#include "modules/recommend/recommend_params.hpp"

namespace modules::recommend {

enum class Band { Hard, Risky, Stable, Safe };

// The lower bound of each band above Hard, in percent; a bound belongs to its band.
inline constexpr double kRiskyFrom = 60;
inline constexpr double kStableFrom = 73;
inline constexpr double kSafeFrom = 93;

constexpr Band BandOf(double probability) {
  if (probability >= kSafeFrom) return Band::Safe;
  if (probability >= kStableFrom) return Band::Stable;
  if (probability >= kRiskyFrom) return Band::Risky;
  return Band::Hard;
}

// 难录取, 可冲击, 较稳妥 or 可保底.
constexpr std::string_view BandWord(Band band) {
  return kBandWords[static_cast<std::size_t>(band)];
}

}  // namespace modules::recommend
