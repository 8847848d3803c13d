#pragma once
// Which recommendations a generated form takes: per band the asked number of majors with the
// highest probability in it whose minimum scores the student meets, laid out reach first, then
// fairly safe, then safety, each group from the lowest probability to the highest.
#include <vector>

#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/engine/score_limits.hpp"
#include "modules/forms/volunteer_requests.hpp"
#include "record/description.hpp"

namespace modules::forms {

struct GeneratedPicks {
  std::vector<const admissions::ZqCalculationMajor*> Entries;  // in the form's order
  record::NumberMap Shortfall;  // "risky"/"stable"/"safe" -> majors missing; only bands short
};

// `bestFirst` is the recommendations in the list's order (highest probability first).
GeneratedPicks PickForForm(const std::vector<const admissions::ZqCalculationMajor*>& bestFirst,
                           const forms::BandCounts& counts, const engine::StudentMarks& marks);

}  // namespace modules::forms
