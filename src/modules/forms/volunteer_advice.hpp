#pragma once
// Advice on a form: what a counsellor would point out about its mix, its order, its score and
// its entries. Works on the entries alone; the caller says which entries meet their minimum
// scores and subject requirements, whether the form's score is still the active one, and, for
// a form of 院校专业组, which entries make each group.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

// What filing the form many times over gave: the share of the draws admitted nowhere.
struct SlideFigure {
  double Probability = 0;
  std::string FormRule;  // 平行 | 顺序
  std::int64_t Draws = 0;
};

// Above this share of draws admitted nowhere a form is at risk of sliding (滑档).
inline constexpr double kSlideRiskAbove = 0.10;

struct FormFacts {
  std::vector<forms::VolunteerEntryVO> Entries;  // in order, each with its band
  std::vector<bool> MeetsLimits;                 // per entry
  bool StaleScore = false;
  // Per entry (or empty): the parts of its plan's subject requirement the student's subjects
  // miss, as the requirement writes them; empty when met.
  std::vector<std::vector<std::string>> MissingSubjects{};
  // The positions of the entries of each group, in order; empty: each entry stands alone.
  std::vector<std::vector<std::size_t>> Groups{};
  // The form's odds when they were worked out.
  std::optional<SlideFigure> Slide{};
};

// The advice in a fixed order of codes: no_safe, slide_risk, too_risky, hard, order,
// no_gradient, stale_score, no_reassignment, limit_not_met, subject_not_met, duplicate_school,
// unknown_probability, mixed_batch. Empty: nothing to point out. On a form of groups a group
// counts as one choice: its band and its probability are its best major's, a later group in a
// lower band or a later major of the group in a lower band puts it out of order, and the advice
// on a group names all its entries.
//
// slide_risk: the odds' slide probability is above kSlideRiskAbove on a form with at least one
// assessed entry (a form of unassessed entries only is unknown_probability's, not a measured
// risk). no_gradient: the probabilities of the assessed choices, in the form's order, do not
// rise: some choice has a lower probability than the assessed choice before it; it names the
// entries of both choices of every such fall.
std::vector<forms::VolunteerAdviceVO> AdviseOn(const FormFacts& form);

}  // namespace modules::forms
