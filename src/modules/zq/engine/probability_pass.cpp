#include "modules/zq/engine/probability_pass.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "common/logger.hpp"
#include "config/season.hpp"
#include "modules/zq/engine/score_rules.hpp"

namespace modules::zq::engine {

namespace {

constexpr std::string_view kFallbackBatch = "本科";
constexpr std::string_view kCurrentBatch = "本科";
constexpr std::string_view kSports = "体育类";
constexpr double kNoOperatorProbability = 5.0;
// Schools whose sports majors get no probability.
constexpr std::array<std::string_view, 5> kSpecialSchoolCodes = {"6530", "6085", "6110", "6065",
                                                                 "6050"};

// The lines of one pass with the fallback line looked up once, not per candidate.
struct PassLines {
  const ControlLineMap& byBatch;
  const entity::ZqHistoryScoreControlLine* fallback;

  [[nodiscard]] const entity::ZqHistoryScoreControlLine* Find(const std::string& batch) const {
    if (auto it = byBatch.find(batch); it != byBatch.end()) return &it->second;
    return fallback;
  }
};

void SetOne(const PassLines& controlLines, dto::SchoolMajorDTO& major, const StudentScore& score) {
  const double culturalScore = score.CulturalScore;
  const double professionalScore = score.ProfessionalScore;
  const std::string& rule = major.PrivateRulesEnrollProbability;
  std::string_view op = major.PrivateProbabilityOperator;

  const auto* line = controlLines.Find(major.Batch);
  if (line == nullptr) return;
  const double culturalControlLine = line->CulturalScore;
  const double specialControlLine = line->SpecialScore;

  if (rule.empty()) return;
  // The two common rules imply their expression when the major names none.
  if (op.empty() && rule == "文过专排") {
    op = "文*0+专*1";
  } else if (op.empty() && rule == "专过文排") {
    op = "文*1+专*0";
  }
  if (op.empty()) {
    major.EnrollProbability = kNoOperatorProbability;
    return;
  }
  if (!OtherScoreJudge(score, major)) {
    major.EnrollProbability = 0;
    return;
  }
  if (major.MajorType == kSports &&
      std::find(kSpecialSchoolCodes.begin(), kSpecialSchoolCodes.end(), major.SchoolCode) !=
          kSpecialSchoolCodes.end()) {
    major.EnrollProbability = 0;
    return;
  }
  if (!CrossingControlLine(rule, culturalScore, professionalScore, culturalControlLine,
                           specialControlLine)) {
    major.EnrollProbability = 0;
    return;
  }

  const double studentScore = ConvertIntoScore(culturalScore, professionalScore, op);
  major.StudentScore = studentScore;
  major.PrivateStudentScore = studentScore;

  if (!HasComputeEnrollProbabilityPermissions(kCurrentBatch, major.Batch)) {
    major.EnrollProbability = 0;
    return;
  }
  // This rule is judged on the full history list, which selection does not load; with a list
  // present the major takes the common computation below.
  if (rule == "文过专排主科" && major.HistoryMajorEnrollList.empty()) {
    major.EnrollProbability = 0;
    return;
  }
  const double nowYearProvincialControlLine =
      ConvertIntoScore(culturalControlLine, specialControlLine, op);
  // NaN counts as no line: an expression whose terms overflow in opposite directions makes the
  // converted line NaN, and a NaN margin would become a NaN probability that no column stores.
  if (std::isnan(nowYearProvincialControlLine) || nowYearProvincialControlLine <= 0) {
    major.EnrollProbability = 0;
    return;
  }
  const double historyThreeYearDiff =
      HistoryScoreDifference(major.MajorType, op, major.HistoryMajorEnrollMap);
  if (historyThreeYearDiff == 0) {
    major.EnrollProbability = 0;
    return;
  }
  const double nowYearDiff = studentScore - nowYearProvincialControlLine;
  major.EnrollProbability = CommonCheckEnrollProbabilityBeilv(
      CommonCheckEnrollProbability(nowYearDiff, historyThreeYearDiff));
}

}  // namespace

bool IsProbabilityExemptCategory(const std::string& professionalCategory) {
  return professionalCategory == "表演类" || professionalCategory == "音乐类";
}

void SetEnrollProbabilities(const ControlLineMap& controlLines,
                            std::vector<dto::SchoolMajorDTO>& candidates,
                            const StudentScore& score) {
  const auto fallback = controlLines.find(std::string(kFallbackBatch));
  const PassLines lines{controlLines, fallback != controlLines.end() ? &fallback->second : nullptr};
  for (auto& major : candidates) SetOne(lines, major, score);
}

void ProbabilityPass::Run(db::Executor& ex, std::vector<dto::SchoolMajorDTO>& candidates,
                          const StudentScore& score) const {
  if (IsProbabilityExemptCategory(score.ProfessionalCategory)) return;
  if (candidates.empty()) return;
  auto rows = controlLines_.SelectByYearAndCategory(
      ex, config::ControlLineYear(), score.ProfessionalCategory, score.CognitioPolyclinic);
  if (!rows) {
    // The candidates keep their zeros and are stored as they are.
    common::Warn("加载省控线失败，本次不计算录取概率: {}", rows.error().message);
    return;
  }
  SetEnrollProbabilities(MapByBatch(*rows), candidates, score);
}

}  // namespace modules::zq::engine
