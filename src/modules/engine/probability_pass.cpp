#include "modules/engine/probability_pass.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "config/season.hpp"
#include "modules/engine/composite_score.hpp"
#include "modules/engine/probability_model.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/engine/rank_kind.hpp"
#include "modules/engine/rank_model.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/engine/text_memo.hpp"

namespace modules::engine {

namespace {

constexpr std::string_view kFallbackBatch = "本科";
constexpr std::string_view kCurrentBatch = "本科";
constexpr std::string_view kSports = "体育类";
constexpr double kNoOperatorProbability = 5.0;

// What a pass makes of one distinct expression, for every candidate judged by it.
struct PassExpression {
  ScoreExpression expression;
  double studentScore = 0;                // the student's marks converted by it
  std::string_view rankKind;              // RankKindOf: the kind of table that ranks by it
  const KindRanks* rankTables = nullptr;  // the pass's tables of that kind, if any
};

// What one pass reads for every candidate, worked out once: the fallback line, the season's
// sports rule, the rank tables, and the line of each distinct batch and the parse of each
// distinct expression (a save has thousands of candidates and a handful of each).
class PassState {
 public:
  PassState(const ControlLineMap& controlLines, const PassRanks& ranks, const StudentScore& score)
      : sports(config::SeasonSportsRule()),
        ranks(ranks),
        byBatch_(controlLines),
        fallback_(FindLine(controlLines, kFallbackBatch)),
        score_(score) {}

  // The line of a batch, else the fallback line; null when there is neither.
  [[nodiscard]] const admissions::ZqHistoryScoreControlLine* LineOf(std::string_view batch) {
    return lines_.Get(batch, [this](std::string_view b) {
      const auto* line = FindLine(byBatch_, b);
      return line != nullptr ? line : fallback_;
    });
  }

  [[nodiscard]] const PassExpression& ExpressionOf(std::string_view op) {
    return expressions_.Get(op, [this](std::string_view text) {
      ScoreExpression expression(text);
      const double studentScore =
          expression.Convert(score_.CulturalScore, score_.ProfessionalScore);
      const std::string_view kind = RankKindOf(text, score_.Composite.has_value());
      return PassExpression{std::move(expression), studentScore, kind, ranks.Find(kind)};
    });
  }

  const config::SportsRule sports;
  const PassRanks& ranks;
  // The rank model's inputs of the candidate at hand, refilled for each.
  RankInputs rankInputs;

 private:
  const ControlLineMap& byBatch_;
  const admissions::ZqHistoryScoreControlLine* fallback_;
  const StudentScore& score_;
  TextMemo<const admissions::ZqHistoryScoreControlLine*> lines_;
  TextMemo<PassExpression> expressions_;
};

// A pass without rank tables: every candidate keeps the line model.
const PassRanks& NoRanks() {
  static const PassRanks none;
  return none;
}

// The rank model's probability for a candidate whose inputs it has, with its figures.
void SetByRank(engine::SchoolMajorDTO& major, const PassRanks& ranks, const RankInputs& inputs,
               ProbabilityTrace* trace) {
  const std::vector<double>& lineRanks = inputs.lineRanks;
  const RankSpread spread = SpreadOf(lineRanks, ranks.provinceDefaultSigma);
  const auto studentRank = static_cast<double>(inputs.tables->studentRank);
  major.EnrollProbability = RankModelProbability(studentRank, lineRanks, spread.sigma);
  if (trace == nullptr) return;
  RankModelTrace rank;
  rank.ScoreKind = inputs.kind;
  rank.Province = ranks.province;
  rank.SeasonYear = ranks.seasonYear;
  rank.StudentScore = inputs.tables->studentScore;
  rank.StudentRank = inputs.tables->studentRank;
  rank.Cohort = inputs.tables->season.cohort();
  for (const auto& line : inputs.lines)
    rank.Years.push_back({std::string(line.year), line.admissionLine, line.rank});
  rank.YearsWithoutTable.assign(inputs.yearsWithoutTable.begin(), inputs.yearsWithoutTable.end());
  double sum = 0;
  for (const double r : lineRanks) sum += r;
  rank.MeanLineRank = sum / static_cast<double>(lineRanks.size());
  rank.Sigma = spread.sigma;
  rank.SigmaFallback = spread.fallback;
  rank.ProvinceDefaultSigma = ranks.provinceDefaultSigma;
  rank.Z = (rank.MeanLineRank - studentRank) / spread.sigma;
  rank.RawProbability = 50 * std::erfc(-rank.Z / std::sqrt(2.0));
  trace->Rank = std::move(rank);
}

// The reason stored with a probability that the rules could not assess; empty when they did.
std::string_view ReasonOf(ProbabilityOutcome outcome) {
  switch (outcome) {
    case ProbabilityOutcome::NoRule:
      return reason::kNoRule;
    case ProbabilityOutcome::FixedWithoutOperator:
      return reason::kFixedValue;
    case ProbabilityOutcome::MainSubjectRule:
      return reason::kNoMainSubjectScore;
    case ProbabilityOutcome::NoUsableHistory:
      return reason::kNoHistory;
    case ProbabilityOutcome::NoControlLine:
    case ProbabilityOutcome::NoConvertedControlLine:
      return reason::kNoControlLine;
    default:
      return {};
  }
}

// Fills one candidate; with a trace, also records where the rules stopped and the figures
// they used. The trace never changes what is filled.
void SetOne(PassState& pass, engine::SchoolMajorDTO& major, const StudentScore& score,
            ProbabilityTrace* trace) {
  // The model is chosen once the expression is known; an outcome with a reason is no
  // assessment and names none.
  std::string_view chosenModel;
  const auto stop = [trace, &major, &chosenModel](ProbabilityOutcome outcome) {
    major.ProbabilityReason = ReasonOf(outcome);
    major.ProbabilityModel = major.ProbabilityReason.empty() ? chosenModel : std::string_view();
    if (trace != nullptr) {
      trace->Outcome = outcome;
      trace->Model = major.ProbabilityModel;
    }
  };
  const double culturalScore = score.CulturalScore;
  const double professionalScore = score.ProfessionalScore;
  const std::string& rule = major.PrivateRulesEnrollProbability;
  std::string_view op = major.PrivateProbabilityOperator;
  if (trace != nullptr) {
    trace->Rule = rule;
    trace->Operator = op;
  }

  const auto* line = pass.LineOf(major.Batch);
  if (line == nullptr) return stop(ProbabilityOutcome::NoControlLine);
  const double culturalControlLine = line->CulturalScore;
  const double specialControlLine = line->SpecialScore;
  if (trace != nullptr) trace->ControlLine = *line;

  if (rule.empty()) return stop(ProbabilityOutcome::NoRule);
  op = OperatorUsed(rule, op);
  // A plan that names no expression is ranked as the province ranks: by the composite, when the
  // student has one. A plan's own expression still wins (schools may rank differently).
  const CompositeFormula* composite = op.empty() && score.Composite ? &*score.Composite : nullptr;
  if (trace != nullptr) {
    trace->OperatorImplied = trace->Operator.empty() && !op.empty();
    trace->Operator = op;
    trace->ByComposite = composite != nullptr;
  }
  if (op.empty() && composite == nullptr) {
    major.EnrollProbability = kNoOperatorProbability;
    return stop(ProbabilityOutcome::FixedWithoutOperator);
  }
  // The rank model where the rank tables place both the student and the major's past lines;
  // chosen before the gates below, so that a 0 they give names the model it stands for.
  const PassExpression& expression = pass.ExpressionOf(op);
  const bool byRank =
      FillRankInputs(expression.rankKind, expression.rankTables, major, op, pass.rankInputs);
  chosenModel = byRank ? model::kRank : model::kLine;
  if (!OtherScoreJudge(score, major)) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::LimitNotMet);
  }
  const auto& excluded = pass.sports.ExcludedSchools;
  if (major.MajorType == kSports &&
      std::find(excluded.begin(), excluded.end(), major.SchoolCode) != excluded.end()) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::ExcludedSportsSchool);
  }
  if (!CrossingControlLine(rule, culturalScore, professionalScore, culturalControlLine,
                           specialControlLine)) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::ControlLineNotCrossed);
  }

  const double studentScore = composite != nullptr ? score.CompositeScore : expression.studentScore;
  major.StudentScore = studentScore;
  major.PrivateStudentScore = studentScore;
  if (trace != nullptr) trace->StudentConvertedScore = studentScore;

  if (!HasComputeEnrollProbabilityPermissions(kCurrentBatch, major.Batch)) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::NoBatch);
  }
  // This rule is judged on the full history list, which selection does not load; with a list
  // present the major takes the common computation below.
  if (rule == "文过专排主科" && major.HistoryMajorEnrollList.empty()) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::MainSubjectRule);
  }
  // The rank model compares ranks, not margins over this year's control line: past the gates
  // it needs neither the converted control line nor the margins of the years.
  if (byRank) {
    SetByRank(major, pass.ranks, pass.rankInputs, trace);
    return stop(ProbabilityOutcome::Computed);
  }
  const double nowYearProvincialControlLine =
      composite != nullptr ? CompositeOf(*composite, culturalControlLine, specialControlLine)
                           : expression.expression.Convert(culturalControlLine, specialControlLine);
  if (trace != nullptr) trace->ConvertedControlLine = nowYearProvincialControlLine;
  // NaN counts as no line: an expression whose terms overflow in opposite directions makes the
  // converted line NaN, and a NaN margin would become a NaN probability that no column stores.
  if (std::isnan(nowYearProvincialControlLine) || nowYearProvincialControlLine <= 0) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::NoConvertedControlLine);
  }
  // By the composite, `op` is empty: the years that count are those published without an
  // expression, whose lines are composite figures already.
  const double historyThreeYearDiff =
      HistoryScoreDifference(major.MajorType, op, major.HistoryMajorEnrollMap,
                             trace != nullptr ? &trace->Years : nullptr, pass.sports);
  if (trace != nullptr) trace->HistoryDiff = historyThreeYearDiff;
  if (historyThreeYearDiff == 0) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::NoUsableHistory);
  }
  const double nowYearDiff = studentScore - nowYearProvincialControlLine;
  const double raw = CommonCheckEnrollProbability(nowYearDiff, historyThreeYearDiff);
  major.EnrollProbability = CommonCheckEnrollProbabilityBeilv(raw);
  if (trace != nullptr) {
    trace->NowYearDiff = nowYearDiff;
    trace->RawProbability = raw;
  }
  stop(ProbabilityOutcome::Computed);
}

}  // namespace

bool IsProbabilityExemptCategory(const std::string& professionalCategory) {
  return professionalCategory == "表演类" || professionalCategory == "音乐类";
}

void SetEnrollProbabilities(const ControlLineMap& controlLines,
                            std::vector<engine::SchoolMajorDTO>& candidates,
                            const StudentScore& score) {
  SetEnrollProbabilities(controlLines, NoRanks(), candidates, score);
}

void SetEnrollProbabilities(const ControlLineMap& controlLines, const PassRanks& ranks,
                            std::vector<engine::SchoolMajorDTO>& candidates,
                            const StudentScore& score) {
  PassState pass(controlLines, ranks, score);
  for (auto& major : candidates) SetOne(pass, major, score, nullptr);
}

ProbabilityTrace ExplainEnrollProbability(const ControlLineMap& controlLines,
                                          engine::SchoolMajorDTO& major,
                                          const StudentScore& score) {
  return ExplainEnrollProbability(controlLines, NoRanks(), major, score);
}

ProbabilityTrace ExplainEnrollProbability(const ControlLineMap& controlLines,
                                          const PassRanks& ranks, engine::SchoolMajorDTO& major,
                                          const StudentScore& score) {
  ProbabilityTrace trace;
  PassState pass(controlLines, ranks, score);
  SetOne(pass, major, score, &trace);
  return trace;
}

base::Result<ControlLineMap> ProbabilityPass::ReadControlLines(db::Executor& ex,
                                                               const StudentScore& score) const {
  auto rows = controlLines_.SelectByYearAndCategory(ex, config::ControlLineYear(),
                                                    score.ProfessionalCategory,
                                                    score.CognitioPolyclinic, score.Province);
  if (!rows) return rows.error();
  return MapByBatch(*rows);
}

base::Result<PassRanks> ProbabilityPass::ReadRanks(
    db::Executor& ex, const std::vector<engine::SchoolMajorDTO>& candidates,
    const StudentScore& score) const {
  RankTableReads tables;
  return ReadRanks(ex, candidates, score, tables);
}

base::Result<PassRanks> ProbabilityPass::ReadRanks(
    db::Executor& ex, const std::vector<engine::SchoolMajorDTO>& candidates,
    const StudentScore& score, RankTableReads& tables) const {
  return LoadPassRanks(ex, tables, candidates, score);
}

base::Status ProbabilityPass::Run(db::Executor& ex, std::vector<engine::SchoolMajorDTO>& candidates,
                                  const StudentScore& score) const {
  RankTableReads tables;
  return Run(ex, candidates, score, tables);
}

base::Status ProbabilityPass::Run(db::Executor& ex, std::vector<engine::SchoolMajorDTO>& candidates,
                                  const StudentScore& score, RankTableReads& tables) const {
  if (IsProbabilityExemptCategory(score.ProfessionalCategory)) {
    for (auto& major : candidates) major.ProbabilityReason = reason::kCategoryWithoutModel;
    return {};
  }
  if (candidates.empty()) return {};
  // Without this year's lines no probability can be told: storing zeros would pass every
  // major off as hard to enter.
  auto lines = ReadControlLines(ex, score);
  if (!lines) return lines.error().wrap("加载省控线失败");
  auto ranks = ReadRanks(ex, candidates, score, tables);
  if (!ranks) return ranks.error().wrap("加载一分一段表失败");
  SetEnrollProbabilities(*lines, *ranks, candidates, score);
  return {};
}

}  // namespace modules::engine
