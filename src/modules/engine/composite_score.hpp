#pragma once
// A province's composite score (综合分): the cultural and professional marks weighed and scaled
// by the province's rule for the category and year. The save, the what-if, the probability pass
// and the explanation all compute it here, so they never disagree by a rounding.
#include <optional>
#include <string>

namespace modules::admissions {
struct ZqProvinceRule;
}  // namespace modules::admissions

namespace modules::engine {

struct CompositeFormula {
  double CultureWeight = 0;
  double ProfessionalWeight = 0;
  double CultureFull = 750;
  double ProfessionalFull = 0;
  double ScaleTo = 750;
  int RoundDigits = 0;
};

// The formula of a rule; nullopt when the rule cannot scale a mark (a full mark or the scale
// not above 0), so that a half-filled rule changes nothing rather than divides by zero.
std::optional<CompositeFormula> FormulaOf(const admissions::ZqProvinceRule& rule);

// culture × culture weight × scale ÷ culture full + professional × professional weight × scale ÷
// professional full, rounded half away from zero to the rule's digits.
double CompositeOf(const CompositeFormula& formula, double culture, double professional);

// The computation in words with its figures, e.g.
// "综合分 = 文化 480 × 0.5 × 750 ÷ 750 + 专业 228 × 0.5 × 750 ÷ 300 = 525".
std::string CompositeText(const CompositeFormula& formula, double culture, double professional);

}  // namespace modules::engine
