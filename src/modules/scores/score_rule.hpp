#pragma once
// What the exam province's rules say about one score: which tracks and subjects it may name and
// how its composite score (综合分) is made. Looked up before a score is validated, by the save
// and the what-if alike, and by the answers that explain a stored score.
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/engine/composite_score.hpp"

namespace modules::scores {

struct ScoreRule {
  // "文理" (today's tracks and electives), "3+1+2" or "3+3".
  std::string TrackSystem{admissions::kTrackSystemOld};
  // The formula of the rule of the score's category and the season's year; nullopt without one.
  std::optional<engine::CompositeFormula> Composite;
};

class ScoreRuleReader {
 public:
  // The rule of a score of `province` (empty: the home province) and art category for the
  // season's year. With provinces off, or without the rule table, today's: 文理, no composite.
  // The track system is that of the category's rule, else of any rule of the province and year
  // (the first by category), else 文理.
  [[nodiscard]] base::Result<ScoreRule> Of(db::Executor& ex, std::string_view province,
                                           const std::string& category) const;

 private:
  admissions::ProvinceRuleMapper rules_;
};

}  // namespace modules::scores
