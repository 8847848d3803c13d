/*
 * Picks the single score whose rank table can place a plan's applicants, then uses that kind to
 * select the student's matching score and its display words.
 */
#include "modules/engine/rank_kind.hpp"

#include "modules/admissions/zq_score_rank.hpp"
#include "modules/engine/score_rules.hpp"

namespace modules::engine {

std::string_view RankKindOf(std::string_view operatorUsed, bool studentHasComposite) {
  if (operatorUsed.empty())
    return studentHasComposite ? admissions::kScoreKindComposite : std::string_view();
  const OperatorWeights weights = WeightsOf(operatorUsed);
  // One weight must be positive and the other exactly zero; 0.5 with 0.5, or any negative weight,
  // falls through to the empty kind.
  if (weights.cultural > 0 && weights.professional == 0) return admissions::kScoreKindCultural;
  if (weights.cultural == 0 && weights.professional > 0) return admissions::kScoreKindProfessional;
  return {};
}

double ScoreOfKind(const StudentScore& score, std::string_view kind) {
  if (kind == admissions::kScoreKindComposite) return score.CompositeScore;
  if (kind == admissions::kScoreKindCultural) return score.CulturalScore;
  if (kind == admissions::kScoreKindProfessional) return score.ProfessionalScore;
  // An empty or unknown kind gives 0, the same as a real zero score.
  return 0;
}

std::string_view KindText(std::string_view kind) {
  if (kind == admissions::kScoreKindComposite) return "综合分";
  if (kind == admissions::kScoreKindCultural) return "文化成绩";
  if (kind == admissions::kScoreKindProfessional) return "专业成绩";
  return "";
}

}  // namespace modules::engine
