#pragma once
// Advice on a form: what a counsellor would point out about its mix, its order, its score and
// its entries. Works on the entries alone; the caller says which entries meet their minimum
// scores and subject requirements, whether the form's score is still the active one, and, for
// a form of 院校专业组, which entries make each group.
#include <cstddef>
#include <string>
#include <vector>

#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

struct FormFacts {
  std::vector<forms::VolunteerEntryVO> Entries;  // in order, each with its band
  std::vector<bool> MeetsLimits;                 // per entry
  bool StaleScore = false;
  // Per entry (or empty): the parts of its plan's subject requirement the student's subjects
  // miss, as the requirement writes them; empty when met.
  std::vector<std::vector<std::string>> MissingSubjects{};
  // The positions of the entries of each group, in order; empty: each entry stands alone.
  std::vector<std::vector<std::size_t>> Groups{};
};

// The advice in a fixed order of codes: no_safe, too_risky, hard, order, stale_score,
// no_reassignment, limit_not_met, subject_not_met, duplicate_school, unknown_probability,
// mixed_batch. Empty: nothing to point out. On a form of groups a group counts as one choice:
// its band is its best major's, a later group in a lower band or a later major of the group in
// a lower band puts it out of order, and the advice on a group names all its entries.
std::vector<forms::VolunteerAdviceVO> AdviseOn(const FormFacts& form);

}  // namespace modules::forms
