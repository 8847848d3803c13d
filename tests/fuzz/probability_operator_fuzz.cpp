// Probability operator expressions ("文*0.5+专*0.5"), as admissions data carries them, against
// any student scores that score validation accepts. Zero scores weigh zero whatever the
// expression, and whenever the student's weighted score can be stored, the probability pass
// driven by the expression gives a finite probability between 0 and 100. The one exception is an
// expression whose weighted score overflows (coefficients near the largest double): no column
// holds an infinite score, so that save fails as a whole, which the integration tests check.
// The expression parsed once (as the pass parses it) converts and weighs to the same bits as its
// text.
//
// Input: the expression, followed by 16 bytes read from the end (the student's cultural score,
// then the professional one, each spread over its accepted range).
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/engine/student_score.hpp"

namespace {

namespace engine = modules::engine;

// The ranges score validation accepts.
constexpr double kCulturalMax = 750;
constexpr double kProfessionalMax = 300;

// One candidate of the given rule whose expression and three history years carry `expression`.
double ProbabilityOf(const std::string& expression, const std::string& rule,
                     const engine::StudentScore& score) {
  engine::ControlLineMap lines;
  lines["本科"].CulturalScore = 350;
  lines["本科"].SpecialScore = 180;

  modules::engine::SchoolMajorDTO major;
  major.Batch = "本科";
  major.MajorType = "美术类";
  major.PrivateRulesEnrollProbability = rule;
  major.PrivateProbabilityOperator = expression;
  const struct {
    const char* year;
    double admission;
    double control;
  } history[] = {{"2022", 520, 340}, {"2023", 540, 345}, {"2024", 510, 350}};
  for (const auto& h : history) {
    auto& entry = major.HistoryMajorEnrollMap[h.year];
    entry.Year = h.year;
    entry.ProbabilityOperator = expression;
    entry.AdmissionLine = h.admission;
    entry.ControlLine = h.control;
  }
  std::vector<modules::engine::SchoolMajorDTO> candidates{std::move(major)};
  engine::SetEnrollProbabilities(lines, candidates, score);
  return candidates.front().EnrollProbability;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  engine::StudentScore score;
  score.CulturalScore = input.ConsumeFloatingPointInRange(0.0, kCulturalMax);
  score.ProfessionalScore = input.ConsumeFloatingPointInRange(0.0, kProfessionalMax);
  const std::string expression = input.ConsumeRemainingBytesAsString();

  fuzz::Require(engine::ConvertIntoScore(0, 0, expression) == 0, "zero scores weigh zero");
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  const engine::ScoreExpression parsed(expression);
  fuzz::Require(
      same(parsed.Convert(score.CulturalScore, score.ProfessionalScore),
           engine::ConvertIntoScore(score.CulturalScore, score.ProfessionalScore, expression)),
      "a parsed expression converts as its text");
  const auto weights = engine::WeightsOf(expression);
  fuzz::Require(same(parsed.Weights().cultural, weights.cultural) &&
                    same(parsed.Weights().professional, weights.professional),
                "a parsed expression weighs as its text");
  const bool storable = std::isfinite(
      engine::ConvertIntoScore(score.CulturalScore, score.ProfessionalScore, expression));
  for (const char* rule : {"文过专排", "专过文排", "文线专排"}) {
    // Run for every expression, so that the sanitizers also watch the ones that overflow.
    const double probability = ProbabilityOf(expression, rule, score);
    if (storable)
      fuzz::Require(std::isfinite(probability) && probability >= 0 && probability <= 100,
                    "a storable score gives a probability within 0..100");
  }
  return 0;
}
