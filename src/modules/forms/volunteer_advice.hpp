#pragma once
// Advice on a form: what a counsellor would point out about its mix, its order, its score and
// its entries. Works on the entries alone; the caller says which entries meet their minimum
// scores and whether the form's score is still the active one.
#include <vector>

#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

struct FormFacts {
  std::vector<forms::VolunteerEntryVO> Entries;  // in order, each with its band
  std::vector<bool> MeetsLimits;                 // per entry
  bool StaleScore = false;
};

// The advice in a fixed order of codes: no_safe, too_risky, hard, order, stale_score,
// no_reassignment, limit_not_met, duplicate_school, unknown_probability, mixed_batch. Empty:
// nothing to point out.
std::vector<forms::VolunteerAdviceVO> AdviseOn(const FormFacts& form);

}  // namespace modules::forms
