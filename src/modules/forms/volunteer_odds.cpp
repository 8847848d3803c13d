#include "modules/forms/volunteer_odds.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace modules::forms {

namespace {

constexpr std::string_view kParallel = "平行";
constexpr std::string_view kSequential = "顺序";

// An entry whose probability is no assessment never takes the student.
double ChanceOf(const VolunteerEntryVO& e) {
  return e.ProbabilityKnown ? e.EnrollProbability : 0;
}

FormOddsEntryVO EntryOdds(const VolunteerEntryVO& e, double landing) {
  return {e.Indexs,         e.SchoolCode,        e.SchoolName,       e.MajorCode, e.MajorName,
          e.EnrollmentCode, e.EnrollProbability, e.ProbabilityKnown, landing};
}

}  // namespace

FilingRule FilingRuleOf(std::string_view formRule) {
  return formRule == kSequential ? FilingRule::Sequential : FilingRule::Parallel;
}

std::string_view FilingRuleWord(FilingRule rule) {
  return rule == FilingRule::Sequential ? kSequential : kParallel;
}

FormOddsVO OddsOfForm(const VolunteerVO& form, FilingRule rule,
                      const std::vector<std::vector<double>>& unlistedOfGroups) {
  // The choices: the groups, or each entry on its own.
  std::vector<OddsChoice> choices;
  if (form.Groups) {
    for (std::size_t g = 0; g < form.Groups->size(); ++g) {
      const auto& group = (*form.Groups)[g];
      OddsChoice choice;
      for (const auto& m : group.Majors) choice.Listed.push_back(ChanceOf(m));
      if (g < unlistedOfGroups.size()) choice.Unlisted = unlistedOfGroups[g];
      choice.Reassignment = group.Fctj == 1;
      choices.push_back(std::move(choice));
    }
  } else {
    for (const auto& e : form.Entries) choices.push_back({{ChanceOf(e)}});
  }
  const auto outcome = SimulateFiling(choices, rule, OddsSeedOf(form.ID));

  FormOddsVO out;
  out.FormRule = std::string(FilingRuleWord(rule));
  out.Draws = outcome.Draws;
  out.SlideProbability = outcome.Slide;
  if (form.Groups) {
    out.Groups.emplace();
    for (std::size_t g = 0; g < form.Groups->size(); ++g) {
      const auto& group = (*form.Groups)[g];
      FormOddsGroupVO odds{group.SchoolCode,      group.GroupCode,    group.Fctj, {}, 0,
                           outcome.Reassigned[g], outcome.Rejected[g]};
      odds.LandingProbability = outcome.Reassigned[g];
      for (std::size_t m = 0; m < group.Majors.size(); ++m) {
        out.Landing.push_back(EntryOdds(group.Majors[m], outcome.Landing[g][m]));
        odds.Indexs.push_back(group.Majors[m].Indexs);
        odds.LandingProbability += outcome.Landing[g][m];
      }
      // A sum of shares of the draws is a share of the draws again, not a rounding error away.
      odds.LandingProbability =
          std::round(odds.LandingProbability * outcome.Draws) / std::max(outcome.Draws, 1);
      out.Groups->push_back(std::move(odds));
    }
  } else {
    for (std::size_t i = 0; i < form.Entries.size(); ++i)
      out.Landing.push_back(EntryOdds(form.Entries[i], outcome.Landing[i][0]));
  }
  // The likeliest entry; the earlier one of equal chances, as the filing meets it first.
  double best = 0;
  for (const auto& e : out.Landing)
    if (e.LandingProbability > best) {
      best = e.LandingProbability;
      out.ExpectedEntry = e.Indexs;
    }
  return out;
}

}  // namespace modules::forms
