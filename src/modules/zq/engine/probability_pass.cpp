/*
 * Gives candidate majors an enrolment probability by setting the student's lead over the current
 * control line against the lead past admissions had over theirs. Run skips exempt categories and
 * empty lists, reads the control lines once and passes them to SetEnrollProbabilities, which calls
 * SetOne per candidate. SetOne is a chain of early exits whose order matters: an exit before the
 * score conversion leaves the student scores untouched, a later one keeps them.
 * ExplainEnrollProbability goes through the same SetOne with a trace, so the explanation follows
 * the real computation.
 */
#include "modules/zq/engine/probability_pass.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/logger.hpp"
#include "modules/zq/engine/score_rules.hpp"

namespace modules::zq::engine {

namespace {

// Year of the province control lines the pass compares with.
constexpr const char* kControlLineYear = "2026";
constexpr std::string_view kFallbackBatch = "本科";
// Same text as the fallback batch but a separate role: it feeds the batch check in SetOne and
// selects no control line.
constexpr std::string_view kCurrentBatch = "本科";
constexpr std::string_view kSports = "体育类";
constexpr double kNoOperatorProbability = 5.0;
// Schools whose sports majors get no probability.
constexpr std::array<std::string_view, 5> kSpecialSchoolCodes = {"6530", "6085", "6110", "6065",
                                                                 "6050"};

// Tries the major's own batch, then the 本科 line, so a batch missing from the map is judged by the
// 本科 figures. The pointer refers into the map and must not outlive it; null means neither key
// exists.
const entity::ZqHistoryScoreControlLine* FindControlLine(const ControlLineMap& lines,
                                                         const std::string& batch) {
  if (auto it = lines.find(batch); it != lines.end()) return &it->second;
  if (auto it = lines.find(std::string(kFallbackBatch)); it != lines.end()) return &it->second;
  return nullptr;
}

// Fills one candidate; with a trace, also records where the rules stopped and the figures
// they used. The trace never changes what is filled.
void SetOne(const ControlLineMap& controlLines, dto::SchoolMajorDTO& major,
            const StudentScore& score, ProbabilityTrace* trace) {
  const auto stop = [trace](ProbabilityOutcome outcome) {
    if (trace != nullptr) trace->Outcome = outcome;
  };
  const double culturalScore = score.CulturalScore;
  const double professionalScore = score.ProfessionalScore;
  const std::string& rule = major.PrivateRulesEnrollProbability;
  // A copy, so an expression implied below serves this computation and is not written back to the
  // major.
  std::string op = major.PrivateProbabilityOperator;
  if (trace != nullptr) {
    trace->Rule = rule;
    trace->Operator = op;
  }

  const auto* line = FindControlLine(controlLines, major.Batch);
  // Like the missing-rule exit below, this writes nothing to the major: it keeps the values it
  // came with.
  if (line == nullptr) return stop(ProbabilityOutcome::NoControlLine);
  const double culturalControlLine = line->CulturalScore;
  const double specialControlLine = line->SpecialScore;
  if (trace != nullptr) trace->ControlLine = *line;

  if (rule.empty()) return stop(ProbabilityOutcome::NoRule);
  // The two common rules imply their expression when the major names none.
  if (op.empty() && rule == "文过专排") {
    // Counts the professional score alone: 400 cultural and 250 professional give 400*0 + 250*1 =
    // 250.
    op = "文*0+专*1";
  } else if (op.empty() && rule == "专过文排") {
    op = "文*1+专*0";
  }
  // OperatorImplied looks at the operator saved earlier, so it must be set before trace->Operator
  // is overwritten.
  if (trace != nullptr) {
    trace->OperatorImplied = trace->Operator.empty() && !op.empty();
    trace->Operator = op;
  }
  // Decided before the score limits and the line crossing are checked, so those cannot lower the
  // fixed 5.
  if (op.empty()) {
    major.EnrollProbability = kNoOperatorProbability;
    return stop(ProbabilityOutcome::FixedWithoutOperator);
  }
  if (!OtherScoreJudge(score, major)) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::LimitNotMet);
  }
  if (major.MajorType == kSports &&
      std::find(kSpecialSchoolCodes.begin(), kSpecialSchoolCodes.end(), major.SchoolCode) !=
          kSpecialSchoolCodes.end()) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::ExcludedSportsSchool);
  }
  if (!CrossingControlLine(rule, culturalScore, professionalScore, culturalControlLine,
                           specialControlLine)) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::ControlLineNotCrossed);
  }

  // Stored before the remaining exits, so a candidate stopped below has probability 0 but still
  // carries its converted score.
  const double studentScore = ConvertIntoScore(culturalScore, professionalScore, op);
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
  // The control lines go through the same expression as the student's scores, which puts both on
  // one scale for the subtraction below.
  const double nowYearProvincialControlLine =
      ConvertIntoScore(culturalControlLine, specialControlLine, op);
  if (trace != nullptr) trace->ConvertedControlLine = nowYearProvincialControlLine;
  if (nowYearProvincialControlLine <= 0) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::NoConvertedControlLine);
  }
  const double historyThreeYearDiff =
      ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
          major.MajorType, op, major.HistoryMajorEnrollMap,
          trace != nullptr ? &trace->Years : nullptr)
          .at("scoreDifference");
  if (trace != nullptr) trace->HistoryDiff = historyThreeYearDiff;
  // The averaging returns 0 when no year counts, and an average of exactly 0 ends here too. A
  // negative average goes on and is handled by CommonCheckEnrollProbability.
  if (historyThreeYearDiff == 0) {
    major.EnrollProbability = 0;
    return stop(ProbabilityOutcome::NoUsableHistory);
  }
  // With a score of 520, a line of 480 and a history average of 50, the result is 40 / 50 * 100 *
  // 0.75 = 60, which the final banding leaves at 60.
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
                            std::vector<dto::SchoolMajorDTO>& candidates,
                            const StudentScore& score) {
  for (auto& major : candidates) SetOne(controlLines, major, score, nullptr);
}

ProbabilityTrace ExplainEnrollProbability(const ControlLineMap& controlLines,
                                          dto::SchoolMajorDTO& major, const StudentScore& score) {
  ProbabilityTrace trace;
  SetOne(controlLines, major, score, &trace);
  return trace;
}

base::Result<ControlLineMap> ProbabilityPass::ReadControlLines(db::Executor& ex,
                                                               const StudentScore& score) const {
  auto rows = controlLines_.SelectByYearAndCategory(
      ex, kControlLineYear, score.ProfessionalCategory, score.CognitioPolyclinic);
  if (!rows) return rows.error();
  return MapByBatch(*rows);
}

void ProbabilityPass::Run(db::Executor& ex, std::vector<dto::SchoolMajorDTO>& candidates,
                          const StudentScore& score) const {
  // Both checks precede the read, so neither case costs a query.
  if (IsProbabilityExemptCategory(score.ProfessionalCategory)) return;
  if (candidates.empty()) return;
  auto lines = ReadControlLines(ex, score);
  if (!lines) {
    // The candidates keep their zeros and are stored as they are.
    common::Warn("加载省控线失败，本次不计算录取概率: {}", lines.error().message);
    return;
  }
  SetEnrollProbabilities(*lines, candidates, score);
}

}  // namespace modules::zq::engine
