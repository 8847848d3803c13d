#include "modules/engine/composite_score.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "modules/admissions/zq_province_rule.hpp"
#include "modules/engine/score_rules.hpp"

namespace modules::engine {

namespace {

// Rules publish a handful of digits; more than this is no rounding a province uses.
constexpr int kMostDigits = 6;
// The weights (0.7, 0.3 ...) and halves at the rule's digits are no exact binary fractions:
// 455 × 0.7 comes out as 318.49999999999994, 527.025 × 100 as 52702.49999999999. Settling the
// scaled sum at this many places first makes the rounding see the decimal figure the province
// computed (318.5 → 319, 527.025 → 527.03).
constexpr int kSettledDigits = 6;

std::string Figure(double value) {
  return fmt::format("{}", round(value, 4));
}

}  // namespace

std::optional<CompositeFormula> FormulaOf(const admissions::ZqProvinceRule& rule) {
  if (!(rule.CultureFull > 0) || !(rule.ProfessionalFull > 0) || !(rule.ScaleTo > 0))
    return std::nullopt;
  return CompositeFormula{
      rule.CultureWeight,
      rule.ProfessionalWeight,
      rule.CultureFull,
      rule.ProfessionalFull,
      rule.ScaleTo,
      static_cast<int>(std::clamp<std::int64_t>(rule.RoundDigits, 0, kMostDigits)),
  };
}

double CompositeOf(const CompositeFormula& formula, double culture, double professional) {
  const double sum =
      culture * formula.CultureWeight * formula.ScaleTo / formula.CultureFull +
      professional * formula.ProfessionalWeight * formula.ScaleTo / formula.ProfessionalFull;
  const double factor = std::pow(10.0, formula.RoundDigits);
  return std::round(round(sum * factor, kSettledDigits)) / factor;
}

std::string CompositeText(const CompositeFormula& formula, double culture, double professional) {
  return fmt::format(
      "综合分 = 文化 {} × {} × {} ÷ {} + 专业 {} × {} × {} ÷ {} = {}", Figure(culture),
      Figure(formula.CultureWeight), Figure(formula.ScaleTo), Figure(formula.CultureFull),
      Figure(professional), Figure(formula.ProfessionalWeight), Figure(formula.ScaleTo),
      Figure(formula.ProfessionalFull), Figure(CompositeOf(formula, culture, professional)));
}

}  // namespace modules::engine
