#include "modules/forms/volunteer_generation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "modules/recommend/probability_band.hpp"

namespace modules::forms {

namespace {

namespace rec = recommend;

struct BandAsk {
  rec::Band band;
  std::string_view key;
  std::int64_t forms::BandCounts::*count;
};

// The order of the groups on the form.
constexpr std::array<BandAsk, 3> kGroups = {{
    {rec::Band::Risky, "risky", &forms::BandCounts::Risky},
    {rec::Band::Stable, "stable", &forms::BandCounts::Stable},
    {rec::Band::Safe, "safe", &forms::BandCounts::Safe},
}};

}  // namespace

GeneratedPicks PickForForm(const std::vector<const admissions::ZqCalculationMajor*>& bestFirst,
                           const forms::BandCounts& counts, const engine::StudentMarks& marks) {
  GeneratedPicks out;
  for (const auto& group : kGroups) {
    const std::int64_t wanted = counts.*group.count;
    std::vector<const admissions::ZqCalculationMajor*> taken;
    for (const auto* row : bestFirst) {
      if (static_cast<std::int64_t>(taken.size()) >= wanted) break;
      if (rec::BandOf(row->EnrollProbability) != group.band) continue;
      // A stored number that is no assessment never stands for a safe or fairly safe choice.
      if (group.band != rec::Band::Risky && !row->ProbabilityReason.empty()) continue;
      if (!engine::MeetsScoreLimits(row->OtherScoreLimitation, marks)) continue;
      taken.push_back(row);
    }
    // Within a group the safer choice comes later; equal probabilities keep the list's order
    // (lower school code, then major code, then enrolment code first).
    std::stable_sort(taken.begin(), taken.end(), [](const auto* a, const auto* b) {
      return a->EnrollProbability < b->EnrollProbability;
    });
    out.Entries.insert(out.Entries.end(), taken.begin(), taken.end());
    if (const auto missing = wanted - static_cast<std::int64_t>(taken.size()); missing > 0)
      out.Shortfall.emplace_back(group.key, static_cast<double>(missing));
  }
  return out;
}

}  // namespace modules::forms
