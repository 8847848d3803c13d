#pragma once
// Which recommendations a generated form takes: per band the asked number of majors with the
// highest probability in it whose minimum scores the student meets, laid out reach first, then
// fairly safe, then safety, each group from the lowest probability to the highest.
#include <vector>

#include "modules/zq/dto/volunteer_requests.hpp"
#include "modules/zq/engine/score_limits.hpp"
#include "modules/zq/entity/zq_calculation_major.hpp"
#include "record/description.hpp"

namespace modules::user::service {

struct GeneratedPicks {
  std::vector<const zq::entity::ZqCalculationMajor*> Entries;  // in the form's order
  record::NumberMap Shortfall;  // "risky"/"stable"/"safe" -> majors missing; only bands short
};

// `bestFirst` is the recommendations in the list's order (highest probability first).
GeneratedPicks PickForForm(const std::vector<const zq::entity::ZqCalculationMajor*>& bestFirst,
                           const zq::dto::BandCounts& counts,
                           const zq::engine::StudentMarks& marks);

}  // namespace modules::user::service
