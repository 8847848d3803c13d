// Probability operator expressions ("文*0.5+专*0.5"), as admissions data carries them: zero
// scores weigh zero whatever the expression, and the probability pass driven by an expression
// stores a probability between 0 and 100. The one exception is an expression whose scores
// overflow (coefficients near the largest double): those are infinite, no column holds them, and
// the save fails as a whole, which the integration tests check.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.hpp"
#include "modules/zq/engine/probability_pass.hpp"
#include "modules/zq/engine/score_rules.hpp"

namespace {

namespace service = modules::zq::engine;

struct Scores {
  double cultural;
  double professional;
};
// The student's and the control lines' scores of ProbabilityOf, and the maxima.
constexpr Scores kScores[] = {{520, 230}, {350, 180}, {750, 300}};

// One candidate of the given rule whose expression and three history years carry `expression`.
double ProbabilityOf(const std::string& expression, const std::string& rule) {
  service::ControlLineMap lines;
  lines["本科"].CulturalScore = 350;
  lines["本科"].SpecialScore = 180;

  modules::zq::dto::SchoolMajorDTO major;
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
  std::vector<modules::zq::dto::SchoolMajorDTO> candidates{std::move(major)};

  modules::zq::engine::StudentScore score;
  score.CulturalScore = 520;
  score.ProfessionalScore = 230;
  service::SetEnrollProbabilities(lines, candidates, score);
  return candidates.front().EnrollProbability;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string expression(reinterpret_cast<const char*>(data), size);
  fuzz::Require(service::ConvertIntoScore(0, 0, expression) == 0, "zero scores weigh zero");
  bool storable = true;
  for (const auto& s : kScores)
    storable = storable &&
               std::isfinite(service::ConvertIntoScore(s.cultural, s.professional, expression));
  for (const char* rule : {"文过专排", "专过文排", "文线专排"}) {
    const double probability = ProbabilityOf(expression, rule);
    if (storable)
      fuzz::Require(probability >= 0 && probability <= 100, "a probability lies within 0..100");
  }
  return 0;
}
