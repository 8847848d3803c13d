/*
 * Finds the track system and composite formula for a score in at most two reads: first the rule of
 * its exact category, then, only when there is none, the province's rules of the year.
 */
#include "modules/scores/score_rule.hpp"

#include "config/season.hpp"

namespace modules::scores {

base::Result<ScoreRule> ScoreRuleReader::Of(db::Executor& ex, std::string_view province,
                                            const std::string& category) const {
  ScoreRule out;
  const std::string& home = config::HomeProvince();
  // The default answer is a success, so callers need no special case here.
  if (home.empty() || !admissions::ProvinceRuleMapper::Available(ex)) return out;
  const std::string of = province.empty() ? home : std::string(province);
  const std::string year = config::ControlLineYear();
  auto rule = rules_.Find(ex, of, year, category);
  if (!rule) return rule.error().wrap("查询省份规则失败");
  if (rule->has_value()) {
    if (!(*rule)->TrackSystem.empty()) out.TrackSystem = (*rule)->TrackSystem;
    out.Composite = engine::FormulaOf(**rule);
    return out;
  }
  // A category the province publishes no rule for still takes the province's tracks.
  auto all = rules_.OfProvinceYear(ex, of, year);
  if (!all) return all.error().wrap("查询省份规则失败");
  // Composite stays empty: a formula found here would be another category's.
  if (!all->empty() && !all->front().TrackSystem.empty())
    out.TrackSystem = all->front().TrackSystem;
  return out;
}

}  // namespace modules::scores
