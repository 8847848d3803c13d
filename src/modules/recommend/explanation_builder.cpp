/*
 * Turns the engine's result for one plan into an explanation in Chinese: figures, steps, a reason,
 * a summary and a glossary. The three public builders start from Header, which copies the plan's
 * identity and rule, and end in Finish. The full builder also fills minimums, past years and
 * control lines, then lets Narrate follow the trace's outcome and return at the point where the
 * engine's pass stopped. Finish rounds the figures and writes the summary and glossary from them,
 * so the reason, years, rank and band must be set before it runs. An empty reason tells the
 * summary that an ordinary estimate was made.
 */
#include "modules/recommend/explanation_builder.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modules/engine/composite_score.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/probability_reason.hpp"
#include "modules/engine/rank_kind.hpp"
#include "modules/engine/rank_model.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/recommend/major_explainer.hpp"
#include "modules/recommend/probability_band.hpp"

namespace modules::recommend {

namespace {

using engine::ProbabilityOutcome;

// Rounded for people, as the answer's JSON writes them (228, not 228.000000): scores and lines
// to at most two decimals, probabilities to one.
double Score(double value) {
  return engine::round(value, 2);
}
double Chance(double value) {
  return engine::round(value, 1);
}
std::string Num(double value) {
  // The default format prints the shortest digits that give the same double back, so rounding has
  // to come first: 228.504 becomes 228.5 here, where the unrounded value would print all its
  // digits.
  return fmt::format("{}", Score(value));
}
std::string Pct(double value) {
  return fmt::format("{}", Chance(value));
}

// A minimum of zero or less means the plan sets none and gives no entry. Reaching the minimum
// exactly counts as met: 60 required and 60 scored gives Met = true.
std::vector<recommend::ExplainLimitDTO> Limits(const engine::StudentScore& score,
                                               double chineseScore,
                                               const engine::SchoolMajorDTO& major) {
  const struct {
    const char* name;
    double required;
    double actual;
  } all[] = {
      {"语文成绩", major.ChineseScoreLimitation, chineseScore},
      {"外语成绩", major.EnglishScoreLimitation, score.EnglishScore},
      {"文化成绩", major.CulturalScoreLimitation, score.CulturalScore},
      {"专业成绩", major.ProfessionalScoreLimitation, score.ProfessionalScore},
  };
  std::vector<recommend::ExplainLimitDTO> limits;
  for (const auto& l : all)
    if (l.required > 0) limits.push_back({l.name, l.required, l.actual, l.actual >= l.required});
  return limits;
}

// The minimum the engine found unmet: English first, then cultural, as it checks them.
std::string UnmetLimitReason(const engine::StudentScore& score,
                             const engine::SchoolMajorDTO& major) {
  // The cultural text below is the fallback and tests nothing itself, so this may only be called
  // when one of the two minimums really failed. With English 65 against 70 the first text is
  // returned even if the cultural score is too low as well.
  if (major.EnglishScoreLimitation > 0 && score.EnglishScore < major.EnglishScoreLimitation)
    return fmt::format("外语成绩 {} 低于该专业要求的 {} 分，录取概率为 0", Num(score.EnglishScore),
                       Num(major.EnglishScoreLimitation));
  return fmt::format("文化成绩 {} 低于该专业要求的 {} 分，录取概率为 0", Num(score.CulturalScore),
                     Num(major.CulturalScoreLimitation));
}

// Names only the lines that the rule looks at: 专过文排 leaves out the cultural line, 文线专排 the
// professional one, and other rules can report both. With cultural 300 against 320 and
// professional 200 against 210 under such a rule, both parts appear, joined by a comma.
std::string ControlLineReason(const std::string& rule, const engine::StudentScore& score,
                              const admissions::ZqHistoryScoreControlLine& line) {
  const bool culturalBelow = score.CulturalScore < line.CulturalScore;
  const bool professionalBelow = score.ProfessionalScore < line.SpecialScore;
  std::string what;
  if (culturalBelow && rule != "专过文排")
    what = fmt::format("文化成绩 {} 低于文化省控线 {}", Num(score.CulturalScore),
                       Num(line.CulturalScore));
  if (professionalBelow && rule != "文线专排") {
    if (!what.empty()) what += "，";
    what += fmt::format("专业成绩 {} 低于专业省控线 {}", Num(score.ProfessionalScore),
                        Num(line.SpecialScore));
  }
  return fmt::format("未过省控线（规则「{}」）：{}，录取概率为 0", rule, what);
}

// The history years as the average margin sees them, each against the student's converted
// score. When the pass stopped before the history, the same rule is asked for them here.
std::vector<recommend::ExplainYearDTO> Years(const engine::SchoolMajorDTO& major,
                                             const engine::ProbabilityTrace& trace,
                                             double studentConverted) {
  // Takes a copy, because the fallback below fills the list and the trace is const.
  std::vector<engine::HistoryYearTerm> terms = trace.Years;
  if (terms.empty() && !major.HistoryMajorEnrollMap.empty())
    (void)engine::ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
        major.MajorType, trace.Operator, major.HistoryMajorEnrollMap, &terms);
  std::vector<recommend::ExplainYearDTO> years;
  // Years that did not count are kept with Used = false, so that the steps can show them as left
  // out. The gap is taken from the unrounded scores and rounded once: a student at 500 against a
  // line of 480 gets 20, and a negative gap means the student is below the line.
  for (const auto& t : terms)
    years.push_back({t.Year, Score(t.AdmissionLine), Score(t.ControlLine), Score(t.LineDifference),
                     Score(studentConverted), Score(studentConverted - t.AdmissionLine), t.Used});
  return years;
}

void AddYearSteps(std::vector<std::string>& steps,
                  const std::vector<recommend::ExplainYearDTO>& years) {
  for (const auto& y : years)
    steps.push_back(fmt::format("{}年：录取线 {}，省控线 {}，线差 {}（{}）", y.Year,
                                Num(y.AdmissionLine), Num(y.ControlLine), Num(y.LineDifference),
                                y.Used ? "计入" : "不计入"));
}

// The raw probability in words, as CommonCheckEnrollProbability computes it.
std::string RawStep(const engine::ProbabilityTrace& trace) {
  // Only the wording is chosen here; the result is the trace's own figure, so these branches must
  // stay in step with the engine's formula. With a margin of 10 this year and an average of 20,
  // the last branch reads 10 ÷ 20 × 75 = 37.5. With a margin of 0 and an average of 25, the first
  // reads 1 ÷ 25 × 75 = 3.
  const double now = trace.NowYearDiff;
  const double hist = trace.HistoryDiff;
  const std::string result = Pct(trace.RawProbability);
  if (now == 0 && hist > 0)
    return fmt::format("原始概率 = 1 ÷ 历年平均线差 × 75 = 1 ÷ {} × 75 = {}（今年线差为 0）",
                       Num(hist), result);
  // A positive average was handled just above, so here the average is zero or negative as well.
  if (now == 0) return "原始概率 = 50（今年线差与历年平均线差都不大于 0）";
  if (hist <= 0 && now > 0)
    return fmt::format("原始概率 = 今年线差 × 75 = {} × 75 = {}（历年平均线差不大于 0）", Num(now),
                       result);
  if (hist <= 0) return "原始概率 = 0（今年线差为负，历年平均线差不大于 0）";
  // The average is above zero by now, so the division shown is defined. A negative margin also
  // ends here: −10 against 20 gives −37.5, which the final step then reports as 0.
  return fmt::format("原始概率 = 今年线差 ÷ 历年平均线差 × 75 = {} ÷ {} × 75 = {}", Num(now),
                     Num(hist), result);
}

// The rank model's formula in words.
constexpr std::string_view kRankFormula = "概率 = Φ((往年录取线位次均值 − 考生位次) ÷ σ)";

// The rank model's figures as the answer shows them.
recommend::ExplainRankDTO RankFigures(const engine::RankModelTrace& rank) {
  // These are display copies. NarrateRank works from the trace instead, so its steps do not depend
  // on the rounding done here.
  recommend::ExplainRankDTO out;
  out.ScoreKind = rank.ScoreKind;
  out.Score = Score(rank.StudentScore);
  out.Province = rank.Province;
  out.SeasonYear = rank.SeasonYear;
  out.StudentRank = rank.StudentRank;
  out.Cohort = rank.Cohort;
  for (const auto& y : rank.Years)
    out.Years.push_back({y.Year, Score(y.AdmissionLine), y.LineRank});
  out.YearsWithoutTable = rank.YearsWithoutTable;
  out.MeanLineRank = Score(rank.MeanLineRank);
  out.Sigma = Score(rank.Sigma);
  out.SigmaFromProvinceDefault = rank.SigmaFallback;
  out.ProvinceDefaultSigma = Score(rank.ProvinceDefaultSigma);
  out.Z = Score(rank.Z);
  out.RawProbability = Chance(rank.RawProbability);
  out.Formula = kRankFormula;
  return out;
}

// The spread's step: its own years' spread, or the province default for one year, each held
// at the floor.
std::string SpreadStep(const engine::RankModelTrace& rank) {
  // The floor is worked out again from the engine's constants for display, so a change to how the
  // engine holds the spread must be repeated here. The larger of the fixed minimum and the share
  // of the mean rank applies, which makes the floor grow with the rank.
  const double floor =
      std::max(engine::kMinRankSigma, engine::kRelativeRankSigmaFloor * rank.MeanLineRank);
  const std::string floorText =
      fmt::format("不低于 max({}, 位次均值 × {}%) = {}", Num(engine::kMinRankSigma),
                  Num(engine::kRelativeRankSigmaFloor * 100), Num(floor));
  if (!rank.SigmaFallback)
    return fmt::format("位次波动 σ = {}（各年录取线位次的标准差，{}）", Num(rank.Sigma), floorText);
  // A default of zero or less means there was none to borrow, and the text then says that the
  // floor itself was taken.
  if (rank.ProvinceDefaultSigma > 0)
    return fmt::format(
        "位次波动 σ = {}（只有一年数据，采用全省默认值 {}：本次各专业录取线位次波动的中位数，{}）",
        Num(rank.Sigma), Num(rank.ProvinceDefaultSigma), floorText);
  return fmt::format("位次波动 σ = {}（只有一年数据，且没有可参照的全省默认值，取下限：{}）",
                     Num(rank.Sigma), floorText);
}

// The rank model's steps: the student's rank, each year's line and its rank, the spread, the
// formula with its numbers and the result.
void NarrateRank(recommend::MajorExplanationDTO& out, const engine::StudentScore& score,
                 const engine::SchoolMajorDTO& major, const engine::RankModelTrace& rank) {
  auto& steps = out.Steps;
  const std::string_view kind = engine::KindText(rank.ScoreKind);
  steps.push_back(
      fmt::format("考生位次：{} {} 在 {} 年一分一段表（{} {} {}，{}，共 {} 人）中的位次为 {}", kind,
                  Num(rank.StudentScore), rank.SeasonYear, rank.Province, score.CognitioPolyclinic,
                  score.ProfessionalCategory, kind, rank.Cohort, rank.StudentRank));
  for (const auto& y : rank.Years)
    steps.push_back(fmt::format("{}年：录取线 {}，在当年一分一段表中的位次为 {}", y.Year,
                                Num(y.AdmissionLine), y.LineRank));
  for (const auto& year : rank.YearsWithoutTable) {
    // The trace gives only the year for these, so the admission line is looked up in the plan's
    // history. A year not found there is shown with a line of 0.
    const auto entry = major.HistoryMajorEnrollMap.find(year);
    const double line =
        entry == major.HistoryMajorEnrollMap.end() ? 0 : entry->second.AdmissionLine;
    steps.push_back(fmt::format("{}年：录取线 {}，该年没有一分一段表，不计入", year, Num(line)));
  }
  std::string ranks;
  // The parentheses around the conditional are needed so that the separator is chosen first and
  // the rank appended after it. Ranks 1200 and 1500 give "1200 + 1500", shown as (1200 + 1500) ÷ 2
  // = 1350; a single year skips the sum.
  for (const auto& y : rank.Years)
    ranks += (ranks.empty() ? "" : " + ") + std::to_string(y.LineRank);
  steps.push_back(rank.Years.size() > 1
                      ? fmt::format("往年录取线位次均值 = ({}) ÷ {} = {}", ranks, rank.Years.size(),
                                    Num(rank.MeanLineRank))
                      : fmt::format("往年录取线位次均值 = {}", Num(rank.MeanLineRank)));
  steps.push_back(SpreadStep(rank));
  // The student's rank is subtracted from the mean, so a better (smaller) rank gives a positive
  // argument and a chance above 50. With a mean of 1350, a rank of 1200 and a spread of 150 the
  // argument is 1 and the result about 84.1.
  steps.push_back(fmt::format("{} = Φ(({} − {}) ÷ {}) = Φ({}) = {}", kRankFormula,
                              Num(rank.MeanLineRank), rank.StudentRank, Num(rank.Sigma),
                              Num(rank.Z), Pct(rank.RawProbability)));
  // Shows the plan's final probability, not the trace's raw one, so it can be lower than the
  // previous step where the cap of 95 applied.
  steps.push_back(fmt::format("录取概率 = {}（超过 95 时记为 95；位次越靠前，概率不会越低）",
                              Pct(major.EnrollProbability)));
  // The reason is filled only for a zero result. Leaving it empty otherwise is what sends Summary
  // to its rank-model text.
  if (major.EnrollProbability <= 0)
    out.Reason = fmt::format("考生位次 {} 远在往年录取线位次均值 {} 之后，录取概率为 0",
                             rank.StudentRank, Num(rank.MeanLineRank));
}

// Steps and reason from the point where the pass stopped.
void Narrate(recommend::MajorExplanationDTO& out, const engine::StudentScore& score,
             const engine::SchoolMajorDTO& major, const engine::ProbabilityTrace& trace) {
  auto& steps = out.Steps;
  if (trace.ControlLine) {
    steps.push_back(fmt::format("今年省控线（{}）：文化 {}，专业 {}", trace.ControlLine->Batch,
                                Num(trace.ControlLine->CulturalScore),
                                Num(trace.ControlLine->SpecialScore)));
  }
  // The outcomes are split over several switches because each group needs the steps written before
  // it. These two end before there is a rule to describe, so they set the reason without repeating
  // it as a step.
  switch (trace.Outcome) {
    case ProbabilityOutcome::NoControlLine:
      out.Reason = fmt::format("未找到今年「{}」批次的省控线，无法计算录取概率", major.Batch);
      return;
    case ProbabilityOutcome::NoRule:
      out.Reason = "该专业未设定录取规则，无法计算录取概率";
      return;
    default:
      break;
  }
  // The composite is tested before the operator, since a plan ranked by composite may have no
  // operator to show.
  steps.push_back(fmt::format("录取规则：{}；折算公式：{}{}", trace.Rule,
                              trace.ByComposite        ? "综合分（省份规则）"
                              : trace.Operator.empty() ? "无"
                                                       : trace.Operator,
                              trace.OperatorImplied ? "（规则默认）" : ""));
  // Listed before the outcome is examined again, so a plan stopped by an unmet minimum still shows
  // how the student stands against each one.
  for (const auto& l : out.Limits)
    steps.push_back(fmt::format("{}要求不低于 {}：考生 {}，{}", l.Name, Num(l.Required),
                                Num(l.Actual), l.Met ? "达到" : "未达到"));
  switch (trace.Outcome) {
    case ProbabilityOutcome::FixedWithoutOperator:
      // The fixed value need not be 0. The reason is set all the same, so the summary gives this
      // sentence in place of a model estimate.
      out.Reason = fmt::format("录取规则「{}」没有折算公式，录取概率按固定值 {} 计", trace.Rule,
                               Pct(major.EnrollProbability));
      steps.push_back(out.Reason);
      return;
    case ProbabilityOutcome::LimitNotMet:
      out.Reason = UnmetLimitReason(score, major);
      steps.push_back(out.Reason);
      return;
    case ProbabilityOutcome::ExcludedSportsSchool:
      out.Reason = "该院校的体育类专业不计算录取概率，录取概率为 0";
      steps.push_back(out.Reason);
      return;
    case ProbabilityOutcome::ControlLineNotCrossed:
      // The control line is dereferenced without a test: this outcome requires the trace to hold
      // the line that was compared.
      out.Reason = ControlLineReason(trace.Rule, score, *trace.ControlLine);
      steps.push_back(out.Reason);
      return;
    default:
      break;
  }
  // Outcomes that stop at or before the control line have all returned, so the statement that it
  // was passed holds from here on.
  steps.push_back(fmt::format("已过省控线（规则「{}」）", trace.Rule));
  if (trace.ByComposite) {
    // ByComposite must come with a formula in score.Composite, which is dereferenced here and
    // again for the control line below.
    steps.push_back(fmt::format(
        "考生折合分 = {}（该专业未设定折算公式，按省份综合分：{}）",
        Num(trace.StudentConvertedScore),
        engine::CompositeText(*score.Composite, score.CulturalScore, score.ProfessionalScore)));
  } else {
    steps.push_back(fmt::format("考生折合分 = {}（文化 {}，专业 {}，公式 {}）",
                                Num(trace.StudentConvertedScore), Num(score.CulturalScore),
                                Num(score.ProfessionalScore), trace.Operator));
  }
  switch (trace.Outcome) {
    case ProbabilityOutcome::NoBatch:
      out.Reason = "该专业未设定录取批次，无法计算录取概率，录取概率为 0";
      steps.push_back(out.Reason);
      return;
    case ProbabilityOutcome::MainSubjectRule:
      out.Reason = "「文过专排主科」规则需要主科的完整历年数据，暂无法计算录取概率，录取概率为 0";
      steps.push_back(out.Reason);
      return;
    default:
      break;
  }
  // The steps after this belong to the line-difference model. A trace with rank figures ends here,
  // so the two calculations are never mixed in one explanation.
  if (trace.Rank) return NarrateRank(out, score, major, *trace.Rank);
  if (trace.ByComposite) {
    steps.push_back(
        fmt::format("今年省控线折合分（用同一综合分公式换算今年的两条省控线：{}）",
                    engine::CompositeText(*score.Composite, trace.ControlLine->CulturalScore,
                                          trace.ControlLine->SpecialScore)));
  } else {
    steps.push_back(fmt::format("今年省控线折合分（用同一折算公式换算今年的两条省控线）= {}",
                                Num(trace.ConvertedControlLine)));
  }
  if (trace.Outcome == ProbabilityOutcome::NoConvertedControlLine) {
    out.Reason = "按折算公式换算的今年省控线不大于 0，无法计算录取概率，录取概率为 0";
    steps.push_back(out.Reason);
    return;
  }
  // Written before the history check, so that when no year is usable the student can still see
  // which years were looked at and marked as not counted.
  AddYearSteps(steps, out.Years);
  if (trace.Outcome == ProbabilityOutcome::NoUsableHistory) {
    out.Reason =
        "没有可用的历年录取数据（录取线与省控线均大于 0 且折算公式相同的年份），"
        "无法计算录取概率，录取概率为 0";
    steps.push_back(out.Reason);
    return;
  }
  steps.push_back(
      fmt::format("历年平均线差（计入年份的录取线减省控线的平均值）= {}", Num(trace.HistoryDiff)));
  // For example, a converted score of 500 against a converted control line of 480 gives 20; with a
  // past average of 40 the raw step then shows 20 ÷ 40 × 75 = 37.5.
  steps.push_back(fmt::format("今年线差 = 考生折合分 − 今年省控线折合分 = {} − {} = {}",
                              Num(trace.StudentConvertedScore), Num(trace.ConvertedControlLine),
                              Num(trace.NowYearDiff)));
  steps.push_back(RawStep(trace));
  steps.push_back(fmt::format(
      "录取概率 = {}（原始概率不大于 0 时记为 0；超过 95 时记为 95，分数越高概率不会越低；"
      "其余保持原值）",
      Pct(major.EnrollProbability)));
  // Blaming the converted control line is correct because, by the cases in RawStep, the raw value
  // is zero or less only when this year's margin is negative: a margin of 0 gives either 50 or a
  // positive value.
  if (major.EnrollProbability <= 0)
    out.Reason = fmt::format("考生折合分 {} 低于今年省控线折合分 {}，录取概率为 0",
                             Num(trace.StudentConvertedScore), Num(trace.ConvertedControlLine));
}

// What a rule means, in one line; `byComposite`: the plan ranks by the province's composite.
std::string RuleMeaning(std::string_view rule, std::string_view op, bool byComposite) {
  // Rules with a fixed meaning are matched first, so the composite and the operator only shape the
  // text of the remaining ones. An empty rule would get that general text too, which is why both
  // callers test for it beforehand.
  if (rule == "文过专排") return "文化成绩过省控线后按专业成绩排序";
  if (rule == "专过文排") return "专业成绩过省控线后按文化成绩排序";
  if (rule == "文线专排") return "文化成绩达到省控线即可，按专业成绩排序";
  if (rule == "文过专排主科") return "文化、专业成绩过省控线后按主科成绩排序";
  if (byComposite) return "文化、专业成绩都过省控线后，按省份规定的综合分排序";
  if (op.empty()) return "文化、专业成绩都过省控线后录取";
  return fmt::format("文化、专业成绩都过省控线后，按折算公式 {} 算出的折合分排序", op);
}

// The limits and names come from the shared band definitions, so the text follows when a threshold
// moves.
std::string BandMeaning() {
  return fmt::format(
      "按录取概率分四档：{} 低于 {}，{} {} 至 {}，{} {} 至 {}，{} {} 及以上（单位 %）",
      BandWord(Band::Hard), kRiskyFrom, BandWord(Band::Risky), kRiskyFrom, kStableFrom,
      BandWord(Band::Stable), kStableFrom, kSafeFrom, BandWord(Band::Safe), kSafeFrom);
}

// Explains only words that this answer uses: composite, rule and rank entries are added when they
// apply, and the converted-score entry has three wordings, for the composite, for no operator and
// for a known one.
std::vector<recommend::ExplainTermDTO> Glossary(const recommend::MajorExplanationDTO& out,
                                                bool byComposite) {
  std::vector<recommend::ExplainTermDTO> terms = {
      {"折合分",
       byComposite ? "该专业未设定折算公式，折合分就是考生的综合分，用来和录取线比较"
       : out.OperatorUsed.empty()
           ? "按专业的折算公式把文化成绩和专业成绩换算成的一个分数，用来和录取线比较"
           : fmt::format("按该专业的折算公式 {}（文 = 文化成绩，专 = 专业成绩，* 后为所占比重）"
                         "把两项成绩换算成的一个分数，用来和录取线比较",
                         out.OperatorUsed)},
      {"省控线", "省里划定的本批次最低分数线，分文化和专业两条；过线才有资格被录取"},
      {"线差",
       "某个分数比省控线高出多少分：录取线的线差说明往年录取有多难，你的线差说明你今年高出多少"},
  };
  if (byComposite) {
    terms.push_back({"综合分",
                     "省份规定的艺术类综合成绩：文化成绩 × 文化权重 × 折算满分 ÷ 文化满分 + "
                     "专业成绩 × 专业权重 × 折算满分 ÷ 专业满分，按省份规定的位数四舍五入"});
  }
  if (!out.RuleUsed.empty())
    terms.push_back({out.RuleUsed, RuleMeaning(out.RuleUsed, out.OperatorUsed, byComposite)});
  if (out.Rank) {
    // Ties share the last place of their group: with 100 students above and 5 on the same score,
    // all five have rank 105.
    terms.push_back({"位次",
                     "考生成绩在全省同科类、同专业类别考生中的名次，即成绩不低于该分数的人数；"
                     "同分考生位次相同，都记为该分数段的最后一名"});
    terms.push_back({"一分一段表",
                     "省里按年份、科类和专业类别公布的每个分数的人数及累计人数，"
                     "用来把分数换算成位次"});
    terms.push_back(
        {"位次模型",
         fmt::format("把往年录取线换算成当年的位次，与考生今年的位次比较：{}，σ 为各年录取线"
                     "位次的波动；每年试题难度不同，分数线会变，位次变化小得多",
                     kRankFormula)});
  }
  terms.push_back({"档位", BandMeaning()});
  return terms;
}

// Two or three sentences: the rule, the student against the past lines, what the number says.
std::string Summary(const recommend::MajorExplanationDTO& out, bool byComposite) {
  // Reads the answer after Finish has rounded it, so the sentences quote the same numbers as the
  // figures beside them.
  std::string text = out.RuleUsed.empty()
                         ? "该专业未设定录取规则。"
                         : fmt::format("该专业按「{}」录取，即{}。", out.RuleUsed,
                                       RuleMeaning(out.RuleUsed, out.OperatorUsed, byComposite));
  // A rank result with a reason, such as a chance of 0, does not qualify and goes through the
  // general path below, which ends with that reason.
  if (out.Rank && out.ProbabilityKnown && out.Reason.empty()) {
    const auto& rank = *out.Rank;
    std::string lines;
    for (const auto& y : rank.Years) {
      if (!lines.empty()) lines += "，";
      lines += fmt::format("{} 年 {}", y.Year, y.LineRank);
    }
    text += fmt::format("你的{} {} 在 {} 年一分一段表中位次为 {}；该专业往年录取线的位次为 {}",
                        engine::KindText(rank.ScoreKind), Num(rank.Score), rank.SeasonYear,
                        rank.StudentRank, lines);
    text += rank.Years.size() > 1 ? fmt::format("（平均 {}）。", Num(rank.MeanLineRank)) : "。";
    text += fmt::format("按位次模型估算，录取概率约为 {}%，属于「{}」。",
                        Pct(out.EnrollProbability), out.Band);
    return text;
  }
  std::string compared;
  for (const auto& y : out.Years) {
    // A year without an admission line has nothing to compare with. Years left out of the average
    // are still compared here, because Used is not consulted.
    if (y.AdmissionLine <= 0) continue;
    if (!compared.empty()) compared += "，";
    const double gap = Score(y.ScoreAgainstAdmissionLine);
    compared +=
        gap > 0 ? fmt::format("比 {} 年录取线 {} 高 {} 分", y.Year, Num(y.AdmissionLine), Num(gap))
        : gap < 0
            ? fmt::format("比 {} 年录取线 {} 低 {} 分", y.Year, Num(y.AdmissionLine), Num(-gap))
            : fmt::format("与 {} 年录取线 {} 持平", y.Year, Num(y.AdmissionLine));
  }
  // A converted score of 0 stands for no formula to convert with, and comparing it with past lines
  // would mislead, so the sentence is dropped.
  if (!compared.empty() && out.StudentConvertedScore > 0)
    text += fmt::format("你的折合分是 {}，{}。", Num(out.StudentConvertedScore), compared);
  // An unknown probability takes precedence over any reason, so that the stored number is
  // presented as a placeholder and not as a real chance.
  if (!out.ProbabilityKnown) {
    text += fmt::format("{}，列表中的 {} 只是占位，不代表没有机会。",
                        engine::reason::Text(out.ProbabilityReason), Pct(out.EnrollProbability));
  } else if (!out.Reason.empty()) {
    text += out.Reason + "。";
  } else {
    text += fmt::format("按往年录取线差估算（线差模型），录取概率约为 {}%，属于「{}」。",
                        Pct(out.EnrollProbability), out.Band);
  }
  return text;
}

// The figures of the answer rounded for people and the plain-words parts; `byComposite`: the
// student was ranked by the province's composite score.
void Finish(recommend::MajorExplanationDTO& out, bool byComposite = false) {
  // Derived from the reason code alone, overriding whatever a builder set before. Without a known
  // probability the band and the model would describe a placeholder number, so both are cleared.
  out.ProbabilityKnown = out.ProbabilityReason.empty();
  if (!out.ProbabilityKnown) {
    out.Band.clear();
    out.ProbabilityModel.clear();
  }
  // The band was already chosen from the unrounded probability, so rounding here cannot move a
  // plan into another band.
  out.EnrollProbability = Chance(out.EnrollProbability);
  out.StudentScore = Score(out.StudentScore);
  out.StudentConvertedScore = Score(out.StudentConvertedScore);
  if (out.ControlLines) {
    out.ControlLines->CulturalScore = Score(out.ControlLines->CulturalScore);
    out.ControlLines->ProfessionalScore = Score(out.ControlLines->ProfessionalScore);
    out.ControlLines->ConvertedScore = Score(out.ControlLines->ConvertedScore);
  }
  for (auto& l : out.Limits) {
    l.Required = Score(l.Required);
    l.Actual = Score(l.Actual);
  }
  // Both texts are built from the fields of the answer, so a figure changed after this point would
  // no longer agree with them.
  out.Summary = Summary(out, byComposite);
  out.Glossary = Glossary(out, byComposite);
}

recommend::MajorExplanationDTO Header(const engine::SchoolMajorDTO& major) {
  recommend::MajorExplanationDTO out;
  out.SchoolCode = major.SchoolCode;
  out.SchoolName = major.SchoolName;
  out.MajorCode = major.MajorCode;
  out.MajorName = major.MajorName;
  out.EnrollmentCode = major.EnrollmentCode;
  out.Batch = major.Batch;
  out.Rule = major.PrivateRulesEnrollProbability;
  out.Operator = major.PrivateProbabilityOperator;
  out.RuleUsed = out.Rule;
  // The operator in use may differ from the plan's own, because it is worked out from the rule and
  // the operator together. When a trace exists, BuildExplanation replaces all four rule and
  // operator fields with what the pass used.
  out.OperatorUsed = std::string(engine::OperatorUsed(out.Rule, out.Operator));
  return out;
}

}  // namespace

recommend::MajorExplanationDTO BuildExplanation(const engine::StudentScore& score,
                                                double chineseScore,
                                                const engine::SchoolMajorDTO& major,
                                                const engine::ProbabilityTrace* trace) {
  auto out = Header(major);
  out.StudentScore = major.StudentScore;
  out.EnrollProbability = major.EnrollProbability;
  out.Limits = Limits(score, chineseScore, major);
  out.Steps.push_back(fmt::format("考生成绩：文化 {}，专业 {}，外语 {}，语文 {}",
                                  Num(score.CulturalScore), Num(score.ProfessionalScore),
                                  Num(score.EnglishScore), Num(chineseScore)));
  if (trace == nullptr) {
    out.ProbabilityKnown = false;
    // With no pass to imply an operator, the score is converted only when the plan names one;
    // otherwise it keeps its default.
    if (!out.Operator.empty())
      out.StudentConvertedScore =
          engine::ConvertIntoScore(score.CulturalScore, score.ProfessionalScore, out.Operator);
    out.Reason =
        fmt::format("{}暂无录取概率模型，录取概率未知（列表中显示为 0，并不表示没有录取机会）",
                    score.ProfessionalCategory);
    // This code is what makes Finish report the probability as unknown. Band, years and control
    // lines stay unset on this path.
    out.ProbabilityReason = engine::reason::kCategoryWithoutModel;
    out.Steps.push_back(out.Reason);
    Finish(out);
    return out;
  }
  out.Rule = trace->Rule;
  out.Operator = trace->Operator;
  out.RuleUsed = trace->Rule;
  out.OperatorUsed = trace->Operator;
  out.ProbabilityReason = major.ProbabilityReason;
  out.ProbabilityModel = major.ProbabilityModel;
  if (trace->Rank) out.Rank = RankFigures(*trace->Rank);
  // By the composite the pass compared the student's composite with the composite of the
  // lines: the explanation shows the same figures.
  const engine::CompositeFormula* composite =
      trace->ByComposite && score.Composite ? &*score.Composite : nullptr;
  // Converts the student's scores and the control lines by one and the same formula, so the two
  // results can be compared. It gives 0 when there is neither a composite nor an operator, and
  // Summary then leaves out the comparison.
  const auto converted = [&](double cultural, double professional) {
    if (composite != nullptr) return engine::CompositeOf(*composite, cultural, professional);
    return trace->Operator.empty()
               ? 0
               : engine::ConvertIntoScore(cultural, professional, trace->Operator);
  };
  out.StudentConvertedScore = converted(score.CulturalScore, score.ProfessionalScore);
  out.Band = BandWord(BandOf(major.EnrollProbability));
  // Needs the converted score set just above, still unrounded, to work out the gap to each year's
  // line.
  out.Years = Years(major, *trace, out.StudentConvertedScore);
  if (trace->ControlLine) {
    out.ControlLines = recommend::ExplainControlLinesDTO{
        trace->ControlLine->Batch, trace->ControlLine->CulturalScore,
        trace->ControlLine->SpecialScore,
        converted(trace->ControlLine->CulturalScore, trace->ControlLine->SpecialScore)};
  }
  // Must follow the minimums and the years, which it reads from the answer and turns into steps.
  Narrate(out, score, major, *trace);
  Finish(out, composite != nullptr);
  return out;
}

recommend::MajorExplanationDTO SubjectNotMetExplanation(
    const engine::SchoolMajorDTO& plan, const std::vector<std::string>& missingSubjects) {
  auto out = Header(plan);
  out.MissingSubjects = missingSubjects;
  out.ProbabilityReason = engine::reason::kSubjectNotMet;
  std::string missing;
  for (const auto& part : missingSubjects) missing += (missing.empty() ? "" : "、") + part;
  out.Reason =
      fmt::format("你的选科缺少 {}，不符合该专业的选科要求（{}），不能报考，不计算录取概率",
                  missing, plan.SubjectRequirement);
  out.Steps.push_back(fmt::format("选科要求：{}", plan.SubjectRequirement));
  out.Steps.push_back(out.Reason);
  // Called for the glossary and the known flag; the reason code set above marks the probability as
  // unknown. The general summary it writes is replaced right after, so the order matters.
  Finish(out);
  // One sentence says it all: the requirement and what is missing.
  out.Summary =
      fmt::format("该专业选科要求为 {}，你的选科缺少 {}", plan.SubjectRequirement, missing);
  return out;
}

recommend::MajorExplanationDTO PlanGoneExplanation(const engine::SchoolMajorDTO& storedPlan,
                                                   double storedProbability,
                                                   std::string_view probabilityReason,
                                                   std::string_view probabilityModel) {
  auto out = Header(storedPlan);
  out.EnrollProbability = storedProbability;
  out.ProbabilityReason = probabilityReason;
  out.ProbabilityModel = probabilityModel;
  // The band is given only for a probability that was known when it was stored.
  if (probabilityReason.empty()) out.Band = BandWord(BandOf(storedProbability));
  // Set even when the stored probability is known, so the summary says that the figure is an old
  // one instead of presenting it as a fresh estimate.
  out.Reason = "该专业的招生计划已变更，无法按当前数据重新计算，显示的是保存成绩时的录取概率";
  out.Steps.push_back(out.Reason);
  Finish(out);
  return out;
}

}  // namespace modules::recommend
