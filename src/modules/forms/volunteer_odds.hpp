#pragma once
// A stored form filed many times over (form_odds.hpp): its choices taken from its entries (or its
// 院校专业组), the outcome answered per entry and per group.
#include <string_view>
#include <vector>

#include "modules/forms/form_odds.hpp"
#include "modules/forms/form_odds_vo.hpp"
#include "modules/forms/volunteer_vo.hpp"

namespace modules::forms {

// 顺序 for "顺序", else (a rule's "平行", no rule at all) 平行.
FilingRule FilingRuleOf(std::string_view formRule);
std::string_view FilingRuleWord(FilingRule rule);

// The odds of `form` (its entries in order, with their groups when it has them), seeded from its
// id. `unlistedOfGroups` holds, per group of a grouped form, the assessed probabilities of the
// group's majors the form does not list (missing groups: none).
FormOddsVO OddsOfForm(const VolunteerVO& form, FilingRule rule,
                      const std::vector<std::vector<double>>& unlistedOfGroups = {});

}  // namespace modules::forms
