// The province's composite score: the formula, its rounding and its words.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "modules/admissions/zq_province_rule.hpp"
#include "modules/engine/composite_score.hpp"
#include "modules/engine/student_score.hpp"

namespace {

using modules::engine::CompositeFormula;
using modules::engine::CompositeOf;

// Builds province rules by hand, turns them into formulas with FormulaOf and checks what the
// engine computes, writes and stores from them. Each part of a composite is mark × weight ×
// ScaleTo ÷ full mark: with the defaults, culture 480 at 0.5 gives 240, and professional 228 out
// of 300 gives 228 × 0.5 × 2.5 = 285. FormulaOf gives no value for a rule it cannot use.
modules::admissions::ZqProvinceRule Rule(double culture, double professional, std::int64_t digits,
                                         double professionalFull = 300) {
  modules::admissions::ZqProvinceRule r;
  r.CultureWeight = culture;
  r.ProfessionalWeight = professional;
  r.ProfessionalFull = professionalFull;
  r.RoundDigits = digits;
  return r;  // culture_full and scale_to keep their defaults, 750
}

TEST(CompositeScore, WeighsScalesAndRoundsHalfAwayFromZero) {
  const auto art = modules::engine::FormulaOf(Rule(0.5, 0.5, 2));    // two digits
  const auto music = modules::engine::FormulaOf(Rule(0.5, 0.5, 0));  // whole marks
  const auto speech = modules::engine::FormulaOf(Rule(0.7, 0.3, 0));
  // The table below dereferences all three, so the test must stop here if one is empty.
  ASSERT_TRUE(art && music && speech);
  struct {
    // A reference into the optionals above, which have to outlive the table.
    const CompositeFormula& formula;
    double culture, professional, composite;
  } const cases[] = {
      {*music, 480, 228, 525},       // 240 + 285
      {*art, 480, 228, 525},         // nothing to round
      {*art, 481.3, 229.1, 527.03},  // 240.65 + 286.375 = 527.025: the half goes up
      {*music, 481.3, 229.1, 527},   // 527.025
      {*music, 481, 229, 527},       // 240.5 + 286.25 = 526.75
      {*music, 481, 228, 526},       // 240.5 + 285 = 525.5: the half goes up
      {*speech, 455, 200, 469},      // 318.5 (455 × 0.7 is 318.49999999999994) + 150
      {*speech, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.culture) + " / " + std::to_string(c.professional));
    // Compares within four units in the last place, so 527.03 need not match bit for bit, while a
    // half rounded the wrong way, 468 for 469, still fails.
    EXPECT_DOUBLE_EQ(CompositeOf(c.formula, c.culture, c.professional), c.composite);
  }
}

TEST(CompositeScore, RuleWithoutFullMarksOrScaleMakesNoFormula) {
  EXPECT_FALSE(modules::engine::FormulaOf(Rule(0.5, 0.5, 0, 0)));
  auto rule = Rule(0.5, 0.5, 0);
  rule.ScaleTo = 0;
  EXPECT_FALSE(modules::engine::FormulaOf(rule));
  rule = Rule(0.5, 0.5, 0);
  // A negative full mark is refused as well, not only the zero that could not be divided by.
  rule.CultureFull = -750;
  EXPECT_FALSE(modules::engine::FormulaOf(rule));
  rule = Rule(0.5, 0.5, 12);  // more digits than any province publishes
  EXPECT_EQ(modules::engine::FormulaOf(rule)->RoundDigits, 6);
}

TEST(CompositeScore, TextShowsTheStudentsFigures) {
  const auto formula = modules::engine::FormulaOf(Rule(0.5, 0.5, 0));
  EXPECT_EQ(modules::engine::CompositeText(*formula, 480, 228),
            "综合分 = 文化 480 × 0.5 × 750 ÷ 750 + 专业 228 × 0.5 × 750 ÷ 300 = 525");
}

TEST(CompositeScore, ScoreTakesTheFormulaAndItsComposite) {
  modules::engine::StudentScore score;
  score.CulturalScore = 480;
  score.ProfessionalScore = 228;
  modules::engine::SetComposite(score, modules::engine::FormulaOf(Rule(0.5, 0.5, 0)));
  EXPECT_TRUE(score.Composite.has_value());
  EXPECT_EQ(score.CompositeScore, 525);
  // The score is reused on purpose: an empty formula has to clear the 525 left by the call before.
  modules::engine::SetComposite(score, std::nullopt);
  EXPECT_FALSE(score.Composite.has_value());
  EXPECT_EQ(score.CompositeScore, 0);
}

}  // namespace
