#pragma once
// Which recommendations a generated form of 院校专业组 takes: per band the asked number of
// groups with the best chances in it, each with up to six of its majors whose minimum scores the
// student meets (those with the best chances), laid out reach groups first, then fairly safe,
// then safety, each band from the lowest chances to the highest and each group's majors so too.
#include <cstdint>
#include <vector>

#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/engine/score_limits.hpp"
#include "modules/forms/volunteer_generation.hpp"
#include "modules/forms/volunteer_groups.hpp"
#include "modules/forms/volunteer_requests.hpp"

namespace modules::forms {

// `bestFirst` is the recommendations in the list's order and `groupOf` the group of each. A
// group's band is its best assessed major's (a group of unassessed majors only is a reach at
// most). When the groups would hold more than `entryCap` majors, reach groups give way first,
// then fairly safe ones: the last groups taken keep what room is left. Shortfall counts groups.
GeneratedPicks PickGroupsForForm(
    const std::vector<const admissions::ZqCalculationMajor*>& bestFirst,
    const std::vector<GroupKey>& groupOf, const forms::BandCounts& counts,
    const engine::StudentMarks& marks, std::int64_t entryCap);

}  // namespace modules::forms
