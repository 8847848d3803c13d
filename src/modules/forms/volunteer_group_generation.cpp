/*
 * Builds a generated form whose choices are groups of majors. The ranked rows are gathered into
 * candidate groups, groups are taken band by band up to the asked counts, the result is trimmed to
 * the cap on majors, and what is left is sorted and flattened into entries. The order matters:
 * trimming needs each band still in the list's order, which the final sort replaces. Shortfall is
 * worked out after trimming, so groups lost to the cap count as missing.
 */
#include "modules/forms/volunteer_group_generation.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include "modules/forms/form_shape.hpp"
#include "modules/recommend/probability_band.hpp"

namespace modules::forms {

namespace {

namespace rec = recommend;
using Row = admissions::ZqCalculationMajor;

// Both members point at the caller's rows. best is no pointer into majors, so it survives copying
// and trimming, even when its own row is cut.
struct Candidate {
  std::vector<const Row*> majors;  // best chances first
  const Row* best = nullptr;       // decides the band
};

struct BandAsk {
  rec::Band band;
  std::string_view key;
  std::int64_t forms::BandCounts::*count;
};

// The order of the bands on the form.
constexpr std::array<BandAsk, 3> kBands = {{
    {rec::Band::Risky, "risky", &forms::BandCounts::Risky},
    {rec::Band::Stable, "stable", &forms::BandCounts::Stable},
    {rec::Band::Safe, "safe", &forms::BandCounts::Safe},
}};

// The groups of the recommendations in the order their best major is listed.
std::vector<Candidate> CandidatesOf(const std::vector<const Row*>& bestFirst,
                                    const std::vector<GroupKey>& groupOf,
                                    const engine::StudentMarks& marks) {
  std::vector<Candidate> out;
  // Holds an index into out, not a pointer, because out may reallocate as it grows.
  std::map<GroupKey, std::size_t> at;
  for (std::size_t i = 0; i < bestFirst.size(); ++i) {
    const Row* row = bestFirst[i];
    if (!engine::MeetsScoreLimits(row->OtherScoreLimitation, marks)) continue;
    // Rows failing the limits are skipped before this, so a group exists only once it has a major
    // and front() below is valid. The third distinct group gets index 2, the slot appended next.
    const auto [it, added] = at.try_emplace(groupOf[i], out.size());
    if (added) out.emplace_back();
    auto& group = out[it->second];
    if (group.majors.size() < kMajorsPerGroup) group.majors.push_back(row);
  }
  for (auto& group : out) {
    const auto assessed = std::find_if(group.majors.begin(), group.majors.end(),
                                       [](const Row* r) { return r->ProbabilityReason.empty(); });
    group.best = assessed != group.majors.end() ? *assessed : group.majors.front();
  }
  return out;
}

}  // namespace

GeneratedPicks PickGroupsForForm(const std::vector<const Row*>& bestFirst,
                                 const std::vector<GroupKey>& groupOf,
                                 const forms::BandCounts& counts, const engine::StudentMarks& marks,
                                 std::int64_t entryCap) {
  const auto candidates = CandidatesOf(bestFirst, groupOf, marks);
  std::array<std::vector<Candidate>, kBands.size()> taken;
  for (std::size_t b = 0; b < kBands.size(); ++b) {
    const auto& ask = kBands[b];
    for (const auto& group : candidates) {
      // A count of zero or less takes no group.
      if (static_cast<std::int64_t>(taken[b].size()) >= counts.*ask.count) break;
      if (rec::BandOf(group.best->EnrollProbability) != ask.band) continue;
      // A stored number that is no assessment never stands for a safe or fairly safe choice.
      if (ask.band != rec::Band::Risky && !group.best->ProbabilityReason.empty()) continue;
      taken[b].push_back(group);
    }
  }

  // The room for majors goes to safety first.
  std::int64_t room = entryCap;
  // Runs from the last band to the first. With a cap of 10 and safe groups of 6 and 3 majors, the
  // first stable group keeps 1 major and later groups are erased.
  for (std::size_t b = kBands.size(); b-- > 0;) {
    auto& groups = taken[b];
    for (auto it = groups.begin(); it != groups.end();) {
      const auto fits = std::min<std::int64_t>(static_cast<std::int64_t>(it->majors.size()), room);
      if (fits <= 0) {
        it = groups.erase(it);
        continue;
      }
      it->majors.resize(static_cast<std::size_t>(fits));
      room -= fits;
      ++it;
    }
  }

  GeneratedPicks out;
  const auto lower = [](const Row* a, const Row* b) {
    return a->EnrollProbability < b->EnrollProbability;
  };
  for (std::size_t b = 0; b < kBands.size(); ++b) {
    auto& groups = taken[b];
    // Equal chances keep the list's order.
    std::stable_sort(groups.begin(), groups.end(),
                     [&lower](const auto& x, const auto& y) { return lower(x.best, y.best); });
    for (auto& group : groups) {
      std::stable_sort(group.majors.begin(), group.majors.end(), lower);
      out.Entries.insert(out.Entries.end(), group.majors.begin(), group.majors.end());
    }
    // Asked for 5 with 4 taken and 1 erased for room, 3 remain and 2 are reported.
    const auto missing = counts.*kBands[b].count - static_cast<std::int64_t>(groups.size());
    if (missing > 0) out.Shortfall.emplace_back(kBands[b].key, static_cast<double>(missing));
  }
  return out;
}

}  // namespace modules::forms
