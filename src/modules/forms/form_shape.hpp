#pragma once
// How a form on one score is made up: of 院校专业组 (groups of up to six majors of one school)
// when the rule of the score's exam province says so, else of school-major entries as always.
#include <cstdint>
#include <string>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/forms/form_plan_mapper.hpp"

namespace modules::forms {

// Majors one group holds.
inline constexpr std::size_t kMajorsPerGroup = 6;

struct FormShape {
  // The form unit of the province's rule when the form follows it; empty when no rule applies
  // (provinces off, no rule for the score's category and season) or the rule asks for groups
  // the plans cannot name (no group codes).
  std::string Unit;
  bool Groups = false;
  std::int64_t MaxGroups = 0;  // with Groups: the groups one form may hold
  PlanScope Plans;             // where the plans of the score's entries are read
  // The rule's filing (平行 | 顺序), whatever the unit; empty when no rule applies.
  std::string FormRule;
};

// The shape of the forms on a score of this exam province (empty: the home province), art
// category and track; `entryCap` is the entries any form may hold, which also bounds the groups
// (and stands in when the rule sets no number of its own).
[[nodiscard]] base::Result<FormShape> ShapeOfForms(db::Executor& ex, const PlanScope& score,
                                                   std::int64_t entryCap);

}  // namespace modules::forms
