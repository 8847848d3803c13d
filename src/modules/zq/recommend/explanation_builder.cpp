/*
 * Turns a finished probability calculation into an explanation a student can read: figures,
 * numbered findings and a reason where there is no chance or no answer. BuildExplanation copies
 * the plan's identity, fills in the minimums, converted scores and history years, and lets Narrate
 * tell the story up to the point where the engine's trace stopped. Without a trace it reports the
 * probability as unknown. PlanGoneExplanation covers a plan that can no longer be recalculated and
 * shows the saved probability instead. The probability itself is taken from the input and not
 * calculated here.
 */
#include "modules/zq/recommend/explanation_builder.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "modules/zq/engine/probability_pass.hpp"
#include "modules/zq/engine/score_rules.hpp"
#include "modules/zq/recommend/major_explainer.hpp"

namespace modules::zq::recommend {

namespace {

using engine::ProbabilityOutcome;

// Numbers as the answer's JSON writes them: 228, not 228.000000.
std::string Num(double value) {
  // Rounding to four places keeps binary noise out of the text, such as 0.30000000000000004, which
  // prints as 0.3.
  return fmt::format("{}", engine::round(value, 4));
}

// A minimum of 0 or less means the plan sets none, so it is left out. Reaching the minimum exactly
// counts as met: 60 against a required 60 is met, 59.5 is not.
std::vector<dto::ExplainLimitDTO> Limits(const engine::StudentScore& score, double chineseScore,
                                         const dto::SchoolMajorDTO& major) {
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
  std::vector<dto::ExplainLimitDTO> limits;
  for (const auto& l : all)
    if (l.required > 0) limits.push_back({l.name, l.required, l.actual, l.actual >= l.required});
  return limits;
}

// The minimum the engine found unmet: English first, then cultural, as it checks them.
std::string UnmetLimitReason(const engine::StudentScore& score, const dto::SchoolMajorDTO& major) {
  // Only the first unmet minimum is named. With English 55 of 60 and cultural 300 of 320, the
  // reason speaks of English alone, while the limits list marks both.
  if (major.EnglishScoreLimitation > 0 && score.EnglishScore < major.EnglishScoreLimitation)
    return fmt::format("外语成绩 {} 低于该专业要求的 {} 分，录取概率为 0", Num(score.EnglishScore),
                       Num(major.EnglishScoreLimitation));
  // No test is needed here: the caller has established that a minimum was missed, and English was
  // not the one.
  return fmt::format("文化成绩 {} 低于该专业要求的 {} 分，录取概率为 0", Num(score.CulturalScore),
                     Num(major.CulturalScoreLimitation));
}

// Names the shortfalls that matter under the rule. Take cultural 300 against 320 and professional
// 200 against 210: "专过文排" reports only the professional one, "文线专排" only the cultural one, and
// other rules report both, joined by a comma. A score equal to its line is not below it.
std::string ControlLineReason(const std::string& rule, const engine::StudentScore& score,
                              const entity::ZqHistoryScoreControlLine& line) {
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
std::vector<dto::ExplainYearDTO> Years(const dto::SchoolMajorDTO& major,
                                       const engine::ProbabilityTrace& trace,
                                       double studentConverted) {
  // Works on a copy, since the trace is read-only and the list may have to be filled below.
  std::vector<engine::HistoryYearTerm> terms = trace.Years;
  // An empty list with history present means the pass ended early. The call is made only for the
  // terms it writes through the pointer; its result, the average, is discarded.
  if (terms.empty() && !major.HistoryMajorEnrollMap.empty())
    (void)engine::ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
        major.MajorType, trace.Operator, major.HistoryMajorEnrollMap, &terms);
  std::vector<dto::ExplainYearDTO> years;
  // The difference is the student's converted score minus the admission line, so 512.5 against 508
  // gives 4.5 and a negative value means the student is below that year's line.
  for (const auto& t : terms)
    years.push_back({t.Year, t.AdmissionLine, t.ControlLine, t.LineDifference, studentConverted,
                     engine::round(studentConverted - t.AdmissionLine, 4), t.Used});
  return years;
}

void AddYearSteps(std::vector<std::string>& steps, const std::vector<dto::ExplainYearDTO>& years) {
  for (const auto& y : years)
    steps.push_back(fmt::format("{}年：录取线 {}，省控线 {}，线差 {}（{}）", y.Year,
                                Num(y.AdmissionLine), Num(y.ControlLine), Num(y.LineDifference),
                                y.Used ? "计入" : "不计入"));
}

// Steps and reason from the point where the pass stopped.
void Narrate(dto::MajorExplanationDTO& out, const engine::StudentScore& score,
             const dto::SchoolMajorDTO& major, const engine::ProbabilityTrace& trace) {
  // The switches follow the order of the calculation. Each one ends the story for outcomes of its
  // stage and lets later ones fall through, so a step below a switch may rely on that stage having
  // been passed. A new outcome has to be added at its own stage, or the text would claim steps
  // that never took place.
  auto& steps = out.Steps;
  // Tested on its own rather than by outcome, so the line is also shown when the pass then stops
  // for want of a rule.
  if (trace.ControlLine) {
    steps.push_back(fmt::format("今年省控线（{}）：文化 {}，专业 {}", trace.ControlLine->Batch,
                                Num(trace.ControlLine->CulturalScore),
                                Num(trace.ControlLine->SpecialScore)));
  }
  // These two outcomes set only the reason; the later stopping points also add it as the last
  // step.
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
  steps.push_back(fmt::format("录取规则：{}；折算公式：{}{}", trace.Rule,
                              trace.Operator.empty() ? "无" : trace.Operator,
                              trace.OperatorImplied ? "（规则默认）" : ""));
  // Limits must already be filled in by the caller. Every listed minimum is shown, including ones
  // that did not decide the outcome.
  for (const auto& l : out.Limits)
    steps.push_back(fmt::format("{}要求不低于 {}：考生 {}，{}", l.Name, Num(l.Required),
                                Num(l.Actual), l.Met ? "达到" : "未达到"));
  switch (trace.Outcome) {
    case ProbabilityOutcome::FixedWithoutOperator:
      out.Reason = fmt::format("录取规则「{}」没有折算公式，录取概率按固定值 {} 计", trace.Rule,
                               Num(major.EnrollProbability));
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
      // Dereferences the control line, so this outcome requires a trace that carries one.
      out.Reason = ControlLineReason(trace.Rule, score, *trace.ControlLine);
      steps.push_back(out.Reason);
      return;
    default:
      break;
  }
  steps.push_back(fmt::format("已过省控线（规则「{}」）", trace.Rule));
  steps.push_back(fmt::format("考生折合分 = {}（文化 {}，专业 {}，公式 {}）",
                              Num(trace.StudentConvertedScore), Num(score.CulturalScore),
                              Num(score.ProfessionalScore), trace.Operator));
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
  steps.push_back(fmt::format("今年省控线折合分 = {}", Num(trace.ConvertedControlLine)));
  // A converted line of 0 or less leaves nothing to measure the student against, so the story ends
  // before the history years.
  if (trace.Outcome == ProbabilityOutcome::NoConvertedControlLine) {
    out.Reason = "按折算公式换算的今年省控线不大于 0，无法计算录取概率，录取概率为 0";
    steps.push_back(out.Reason);
    return;
  }
  // The years appear as steps only from here on, though `out.Years` may also be filled for a pass
  // that stopped earlier.
  AddYearSteps(steps, out.Years);
  if (trace.Outcome == ProbabilityOutcome::NoUsableHistory) {
    out.Reason =
        "没有可用的历年录取数据（录取线与省控线均大于 0 且折算公式相同的年份），"
        "无法计算录取概率，录取概率为 0";
    steps.push_back(out.Reason);
    return;
  }
  // From here the full calculation is told. A student at 520 against a converted line of 500 gets
  // this year's difference as 520 − 500 = 20, set beside the average difference of past years.
  steps.push_back(fmt::format("历年平均线差 = {}", Num(trace.HistoryDiff)));
  steps.push_back(fmt::format("今年线差 = {} − {} = {}", Num(trace.StudentConvertedScore),
                              Num(trace.ConvertedControlLine), Num(trace.NowYearDiff)));
  steps.push_back(fmt::format("原始概率 = {}", Num(trace.RawProbability)));
  // The figure comes from the major, not from the raw value printed above. The bands in the text
  // only describe the engine's mapping, for example raw 120 shown as 85, and must be kept in step
  // with it.
  steps.push_back(
      fmt::format("录取概率 = {}（原始概率 ≤ 0 记 0，100 至 150 记 85，超过 150 记 95）",
                  Num(major.EnrollProbability)));
  // Only a zero chance needs a reason here; for a positive one the steps speak for themselves.
  if (major.EnrollProbability <= 0)
    out.Reason = fmt::format("考生折合分 {} 低于今年省控线折合分 {}，录取概率为 0",
                             Num(trace.StudentConvertedScore), Num(trace.ConvertedControlLine));
}

// Copies what both kinds of explanation share. Rule and formula are the plan's own at first;
// BuildExplanation replaces them when a trace tells which were used.
dto::MajorExplanationDTO Header(const dto::SchoolMajorDTO& major) {
  dto::MajorExplanationDTO out;
  out.SchoolCode = major.SchoolCode;
  out.SchoolName = major.SchoolName;
  out.MajorCode = major.MajorCode;
  out.MajorName = major.MajorName;
  out.EnrollmentCode = major.EnrollmentCode;
  out.Batch = major.Batch;
  out.Rule = major.PrivateRulesEnrollProbability;
  out.Operator = major.PrivateProbabilityOperator;
  return out;
}

}  // namespace

// `trace` may be null, which stands for a category without a probability model. `major` must
// already carry the calculated probability and student score, as they are copied and not worked
// out again.
dto::MajorExplanationDTO BuildExplanation(const engine::StudentScore& score, double chineseScore,
                                          const dto::SchoolMajorDTO& major,
                                          const engine::ProbabilityTrace* trace) {
  auto out = Header(major);
  out.StudentScore = major.StudentScore;
  out.EnrollProbability = major.EnrollProbability;
  out.Limits = Limits(score, chineseScore, major);
  out.Steps.push_back(fmt::format("考生成绩：文化 {}，专业 {}，外语 {}，语文 {}",
                                  Num(score.CulturalScore), Num(score.ProfessionalScore),
                                  Num(score.EnglishScore), Num(chineseScore)));
  // Returns before band, years and control lines are set, so an unknown probability isn't
  // presented as a real 0.
  if (trace == nullptr) {
    out.ProbabilityKnown = false;
    // The converted score needs only a formula, not a model, so it is still given when the plan
    // has one.
    if (!out.Operator.empty())
      out.StudentConvertedScore =
          engine::ConvertIntoScore(score.CulturalScore, score.ProfessionalScore, out.Operator);
    out.Reason =
        fmt::format("{}暂无录取概率模型，录取概率未知（列表中显示为 0，并不表示没有录取机会）",
                    score.ProfessionalCategory);
    out.Steps.push_back(out.Reason);
    return out;
  }
  // The trace's values take precedence because the formula may have been implied by the rule and
  // be absent from the plan.
  out.Rule = trace->Rule;
  out.Operator = trace->Operator;
  // Without a formula there is nothing to convert, and 0 stands in. The same holds for the control
  // line below.
  out.StudentConvertedScore =
      trace->Operator.empty()
          ? 0
          : engine::ConvertIntoScore(score.CulturalScore, score.ProfessionalScore, trace->Operator);
  out.Band = BandOf(major.EnrollProbability);
  out.Years = Years(major, *trace, out.StudentConvertedScore);
  if (trace->ControlLine) {
    // The line is converted with the student's own formula, which is what makes the two converted
    // numbers comparable.
    out.ControlLines = dto::ExplainControlLinesDTO{
        trace->ControlLine->Batch, trace->ControlLine->CulturalScore,
        trace->ControlLine->SpecialScore,
        trace->Operator.empty()
            ? 0
            : engine::ConvertIntoScore(trace->ControlLine->CulturalScore,
                                       trace->ControlLine->SpecialScore, trace->Operator)};
  }
  // Runs last because it reads the limits and years set above.
  Narrate(out, score, major, *trace);
  return out;
}

// Limits, years and control lines are left unset, since current data no longer describes the plan
// the student saw.
dto::MajorExplanationDTO PlanGoneExplanation(const dto::SchoolMajorDTO& storedPlan,
                                             double storedProbability, bool probabilityKnown) {
  auto out = Header(storedPlan);
  out.EnrollProbability = storedProbability;
  out.ProbabilityKnown = probabilityKnown;
  // An unknown probability gets no band, as its stored number would place it in a misleading one.
  if (probabilityKnown) out.Band = BandOf(storedProbability);
  out.Reason = "该专业的招生计划已变更，无法按当前数据重新计算，显示的是保存成绩时的录取概率";
  out.Steps.push_back(out.Reason);
  return out;
}

}  // namespace modules::zq::recommend
