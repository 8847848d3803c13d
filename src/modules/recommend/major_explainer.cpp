#include "modules/recommend/major_explainer.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/recommend/explanation_builder.hpp"
#include "modules/recommend/observed_rate.hpp"

namespace modules::recommend {

namespace {

// The stored row and the candidate name the same plan.
bool SamePlan(const engine::SchoolMajorDTO& candidate, const admissions::MajorPlan& row) {
  return candidate.EnrollmentCode == row.EnrollmentCode && candidate.MajorName == row.MajorName &&
         candidate.Batch == row.Batch;
}

std::vector<std::string> DistinctEnrollmentCodes(
    const std::vector<admissions::ZqCalculationMajor>& rows) {
  std::vector<std::string> codes;
  for (const auto& r : rows)
    if (std::find(codes.begin(), codes.end(), r.EnrollmentCode) == codes.end())
      codes.push_back(r.EnrollmentCode);
  return codes;
}

base::Error SeveralEnrollmentCodes(const std::vector<std::string>& codes) {
  std::string list;
  for (const auto& code : codes) list += (list.empty() ? "" : ", ") + code;
  return base::Invalid("参数错误: enrollmentCode（该院校专业有多个招生代码: " + list + "）");
}

}  // namespace

base::Result<std::optional<MajorExplanationDTO>> MajorExplainer::ExplainExcluded(
    const ExplainQuery& query, const admissions::MajorPlan* stored) const {
  db::Database& db = *db_;
  auto plans = selector_.PlansOfMajor(db, query.Score, {query.SchoolCode, query.MajorCode});
  if (!plans) return plans.error().wrap("查询专业信息失败");
  std::vector<std::pair<const engine::SchoolMajorDTO*, std::vector<std::string>>> excluded;
  for (const auto& plan : *plans) {
    if (stored != nullptr
            ? !SamePlan(plan, *stored)
            : !query.EnrollmentCode.empty() && plan.EnrollmentCode != query.EnrollmentCode)
      continue;
    if (auto missing = engine::MissingSubjectsOf(query.Score, plan); !missing.empty())
      excluded.emplace_back(&plan, std::move(missing));
  }
  if (excluded.empty()) return std::optional<MajorExplanationDTO>{};
  std::vector<std::string> codes;
  for (const auto& [plan, missing] : excluded)
    if (std::find(codes.begin(), codes.end(), plan->EnrollmentCode) == codes.end())
      codes.push_back(plan->EnrollmentCode);
  if (codes.size() > 1) return SeveralEnrollmentCodes(codes);
  const auto& [plan, missing] = excluded.front();
  return std::optional<MajorExplanationDTO>{SubjectNotMetExplanation(*plan, missing)};
}

base::Result<MajorExplanationDTO> MajorExplainer::Explain(const ExplainQuery& query) const {
  auto explanation = ExplainPlan(query);
  if (!explanation || explanation->Band.empty()) return explanation;
  // As on the list, an extra: without the backtests the explanation goes out without the rate.
  if (auto rates = LoadObservedRates(*db_, query.Score.Province))
    SetObserved(*explanation, *rates, explanation->ProbabilityModel);
  return explanation;
}

base::Result<MajorExplanationDTO> MajorExplainer::ExplainPlan(const ExplainQuery& query) const {
  auto rows = rows_.FindOfMajor(query.CalculationTableName, query.ScoreID, query.SchoolCode,
                                query.MajorCode, query.EnrollmentCode);
  if (!rows) return rows.error().wrap("查询推荐专业失败");
  if (rows->empty()) {
    // Not listed: a plan of the student's selection that the subjects exclude is explained as
    // such; a major the selection never reads stays unknown.
    auto excluded = ExplainExcluded(query, nullptr);
    if (!excluded) return excluded.error();
    if (excluded->has_value()) return std::move(**excluded);
    return base::NotFound(std::string(kNotRecommended));
  }
  if (auto codes = DistinctEnrollmentCodes(*rows); codes.size() > 1)
    return SeveralEnrollmentCodes(codes);
  const admissions::ZqCalculationMajor& stored = rows->front();

  // The save's selection narrowed to this major, read on the pool instead of a transaction.
  db::Database& db = *db_;
  auto candidates = selector_.SelectMajor(db, query.Score, {query.SchoolCode, query.MajorCode});
  if (!candidates) return candidates.error().wrap("查询专业信息失败");
  const auto it = std::find_if(candidates->begin(), candidates->end(),
                               [&stored](const auto& c) { return SamePlan(c, stored); });
  const bool exempt = engine::IsProbabilityExemptCategory(query.Score.ProfessionalCategory);
  if (it == candidates->end()) {
    // Saved before the plan required subjects the student lacks: say so rather than "changed".
    auto excluded = ExplainExcluded(query, &stored);
    if (!excluded) return excluded.error();
    if (excluded->has_value()) return std::move(**excluded);
    engine::SchoolMajorDTO plan;
    static_cast<admissions::MajorPlan&>(plan) = stored;
    const std::string_view reason = exempt && stored.ProbabilityReason.empty()
                                        ? engine::reason::kCategoryWithoutModel
                                        : std::string_view(stored.ProbabilityReason);
    return PlanGoneExplanation(plan, stored.EnrollProbability, reason, stored.ProbabilityModel);
  }
  engine::SchoolMajorDTO major = *it;
  if (exempt) {
    return BuildExplanation(query.Score, query.ChineseScore, major, nullptr);
  }
  auto lines = pass_.ReadControlLines(db, query.Score);
  if (!lines) return lines.error().wrap("加载省控线失败");
  auto ranks = pass_.ReadRanks(db, *candidates, query.Score);
  if (!ranks) return ranks.error().wrap("加载一分一段表失败");
  auto trace = engine::ExplainEnrollProbability(*lines, *ranks, major, query.Score);
  if (trace.Rank && trace.Rank->SigmaFallback) {
    // One year of line ranks: the spread is the province default, which the save took over all
    // of the score's candidates. Only then is the whole selection read again.
    auto all = selector_.Select(db, query.Score);
    if (!all) return all.error().wrap("查询专业信息失败");
    auto passRanks = pass_.ReadRanks(db, *all, query.Score);
    if (!passRanks) return passRanks.error().wrap("加载一分一段表失败");
    major = *it;
    trace = engine::ExplainEnrollProbability(*lines, *passRanks, major, query.Score);
  }
  return BuildExplanation(query.Score, query.ChineseScore, major, &trace);
}

}  // namespace modules::recommend
