/*
 * Works out a form's shape in steps, each early return handing back what is filled so far, so the
 * order of the assignments matters.
 */
#include "modules/forms/form_shape.hpp"

#include <algorithm>

#include "config/season.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/zq_province_rule.hpp"

namespace modules::forms {

base::Result<FormShape> ShapeOfForms(db::Executor& ex, const PlanScope& score,
                                     std::int64_t entryCap) {
  FormShape shape;
  const std::string& home = config::HomeProvince();
  shape.Plans = score;
  if (home.empty()) return shape;  // provinces off: today's forms
  if (shape.Plans.Province.empty()) shape.Plans.Province = home;
  auto rule = admissions::ProvinceRuleMapper().Find(ex, shape.Plans.Province,
                                                    config::ControlLineYear(), score.MajorType);
  if (!rule) return rule.error();
  if (!rule->has_value()) return shape;
  const auto& r = **rule;
  // Set before the group check: a group rule without group codes still passes on its filing rule,
  // while Unit stays empty.
  shape.FormRule = r.FormRule;
  if (r.FormUnit == admissions::kFormUnitGroup) {
    if (!FormPlanMapper::HasGroupCodes(ex)) return shape;
    shape.Groups = true;
    // With an entryCap of 30, a rule of 40 gives 30, a rule of 20 gives 20 and a rule of 0 gives
    // 30.
    shape.MaxGroups = r.MaxEntries > 0 ? std::min(r.MaxEntries, entryCap) : entryCap;
  }
  shape.Unit = r.FormUnit;
  return shape;
}

}  // namespace modules::forms
