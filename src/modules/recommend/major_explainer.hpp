#pragma once
// The explanation of one recommended major's probability: the stored row says which plan and
// that it is recommended; the probability is recomputed in memory by the engine's own selection
// and rules, which report their steps.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/student_score.hpp"
#include "modules/recommend/major_explanation.hpp"
#include "modules/recommend/recommended_row_mapper.hpp"

namespace modules::recommend {

struct ExplainQuery {
  engine::StudentScore Score;
  double ChineseScore = 0;  // the engine does not read it; the plan's minimums do
  std::string ScoreID;
  std::string CalculationTableName;
  std::string SchoolCode;
  std::string MajorCode;
  std::string EnrollmentCode;  // empty: any
};

// What explain answers when the score does not list the major.
inline constexpr std::string_view kNotRecommended = "记录不存在";

class MajorExplainer {
 public:
  explicit MajorExplainer(db::Database& db) : db_(&db), rows_(db) {}

  // The explanation of one recommended major, or of a plan of the score's selection that is no
  // candidate because the student's subjects do not meet its requirement. NotFound when the
  // selection has no such plan and the score does not list it, Invalid (naming the enrolment
  // codes to choose from) when one school lists it under several.
  [[nodiscard]] base::Result<MajorExplanationDTO> Explain(const ExplainQuery& query) const;

 private:
  // The explanation without the stored backtest's rate of its band.
  [[nodiscard]] base::Result<MajorExplanationDTO> ExplainPlan(const ExplainQuery& query) const;
  // The subject-requirement explanation of the major's plan (the stored one when given, else
  // of the query's enrolment code, else any), when the student's subjects exclude it.
  [[nodiscard]] base::Result<std::optional<MajorExplanationDTO>> ExplainExcluded(
      const ExplainQuery& query, const admissions::MajorPlan* stored) const;

  db::Database* db_;
  RecommendedRowMapper rows_;
  engine::CandidateSelector selector_;
  engine::ProbabilityPass pass_;
};

}  // namespace modules::recommend
