// The odds of a whole form against answers worked out exactly: given the year's common shift z,
// entry j takes the student with q_j(z) = Φ((Φ⁻¹(p_j) − margin_j − √ρ·z) / √(1−ρ)), so every
// figure is a one-dimensional integral over z, computed here by quadrature and compared with the
// 10,000 draws within four standard errors of a share of the draws.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "modules/forms/form_odds.hpp"
#include "modules/forms/volunteer_odds.hpp"

namespace {

namespace forms = modules::forms;
using forms::FilingRule;
using forms::OddsChoice;

double Phi(double x) {
  return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

// ∫ φ(z)·f(z) dz by Simpson's rule over ±10.
double OverTheShift(const std::function<double(double)>& f) {
  constexpr int kSteps = 4000;
  constexpr double kFrom = -10, kTo = 10;
  const double h = (kTo - kFrom) / kSteps;
  double sum = 0;
  for (int i = 0; i <= kSteps; ++i) {
    const double z = kFrom + i * h;
    const double weight = (i == 0 || i == kSteps) ? 1 : (i % 2 ? 4 : 2);
    sum += weight * std::exp(-z * z / 2) / std::sqrt(2 * std::numbers::pi) * f(z);
  }
  return sum * h / 3;
}

// The chance that a major of probability p (percent) takes the student given the shift z.
double Takes(double p, double z, double margin = 0) {
  if (p <= 0) return 0;
  if (p >= 100) return 1;
  const double line = forms::NormalQuantile(p / 100) - margin;
  return Phi((line - std::sqrt(forms::kCommonShiftShare) * z) /
             std::sqrt(1 - forms::kCommonShiftShare));
}

// Exact landing and slide of a form of single entries filed in parallel (or sequentially: every
// entry after the first with the margin).
struct Exact {
  std::vector<double> landing;
  double slide = 0;
};

Exact ExactEntries(const std::vector<double>& probabilities, FilingRule rule) {
  Exact out;
  for (std::size_t i = 0; i < probabilities.size(); ++i)
    out.landing.push_back(OverTheShift([&](double z) {
      double missed = 1;
      for (std::size_t j = 0; j < i; ++j)
        missed *= 1 - Takes(probabilities[j], z,
                            rule == FilingRule::Sequential && j > 0 ? forms::kSequentialMargin : 0);
      return missed * Takes(probabilities[i], z,
                            rule == FilingRule::Sequential && i > 0 ? forms::kSequentialMargin : 0);
    }));
  out.slide = OverTheShift([&](double z) {
    double missed = 1;
    for (std::size_t j = 0; j < probabilities.size(); ++j)
      missed *= 1 - Takes(probabilities[j], z,
                          rule == FilingRule::Sequential && j > 0 ? forms::kSequentialMargin : 0);
    return missed;
  });
  return out;
}

std::vector<OddsChoice> EntriesOf(const std::vector<double>& probabilities) {
  std::vector<OddsChoice> out;
  for (const double p : probabilities) out.push_back({{p}});
  return out;
}

// How far a share of the draws may stand from its exact value: four standard errors.
double Tolerance(double exact, int draws = forms::kOddsDraws) {
  return 4 * std::sqrt(exact * (1 - exact) / draws) + 1e-12;
}

TEST(NormalQuantile, MatchesKnownQuantilesAndInvertsPhi) {
  const struct {
    double p, x;
  } known[] = {{0.5, 0},
               {0.975, 1.959963984540054},
               {0.05, -1.6448536269514722},
               {0.95, 1.6448536269514722},
               {1e-10, -6.361340902404056},
               {0.99, 2.3263478740408408},
               {1e-6, -4.753424308822899}};
  for (const auto& k : known) EXPECT_NEAR(forms::NormalQuantile(k.p), k.x, 1e-12) << k.p;
  for (double p = 0.001; p < 1; p += 0.0137) EXPECT_NEAR(Phi(forms::NormalQuantile(p)), p, 1e-14);
  EXPECT_EQ(forms::NormalQuantile(0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(forms::NormalQuantile(1), std::numeric_limits<double>::infinity());
}

TEST(FormOdds, HandBuiltFormsLandWhereTheExactAnswerSays) {
  const struct {
    std::string name;
    std::vector<double> probabilities;
    FilingRule rule;
  } cases[] = {
      // A sure entry first (95 is the cap): it takes 95% of the years, the rest the remainder.
      {"a sure entry first", {95, 60, 30}, FilingRule::Parallel},
      // Three sure entries miss together in a bad year: the slide is the joint miss, far above
      // the 0.05³ that independent entries would give.
      {"three sure entries", {95, 95, 95}, FilingRule::Parallel},
      {"rising chances", {30, 60, 80, 95}, FilingRule::Parallel},
      {"rising chances filed sequentially", {30, 60, 80, 95}, FilingRule::Sequential},
      {"a certain entry after a hopeless one", {0, 100}, FilingRule::Parallel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto exact = ExactEntries(c.probabilities, c.rule);
    const auto odds = forms::SimulateFiling(EntriesOf(c.probabilities), c.rule, 20260615);
    ASSERT_EQ(odds.Landing.size(), c.probabilities.size());
    EXPECT_EQ(odds.Draws, forms::kOddsDraws);
    for (std::size_t i = 0; i < exact.landing.size(); ++i)
      EXPECT_NEAR(odds.Landing[i][0], exact.landing[i], Tolerance(exact.landing[i])) << i;
    EXPECT_NEAR(odds.Slide, exact.slide, Tolerance(exact.slide));
    double total = odds.Slide;
    for (const auto& l : odds.Landing) total += l[0];
    EXPECT_NEAR(total, 1, 1e-12) << "every draw ends in one place";
  }
  const auto sure = ExactEntries({95, 95, 95}, FilingRule::Parallel);
  EXPECT_GT(sure.slide, 0.004) << "the common shift makes misses go together";
}

TEST(FormOdds, EntriesOutOfReachOrUnassessedNeverAdmit) {
  const auto odds = forms::SimulateFiling(EntriesOf({0, 0, 0}), FilingRule::Parallel, 7);
  EXPECT_EQ(odds.Slide, 1);
  for (const auto& l : odds.Landing) EXPECT_EQ(l[0], 0);
  const auto none = forms::SimulateFiling({}, FilingRule::Parallel, 7);
  EXPECT_EQ(none.Slide, 1);
}

// Two even chances: independent entries would both miss a quarter of the years; with half of
// each line's movement shared, both miss when P(X1 > 0, X2 > 0) = 1/4 + asin(ρ)/(2π) = 1/3.
TEST(FormOdds, TheCommonShiftMakesTwoEvenChancesMissTogether) {
  const auto odds = forms::SimulateFiling(EntriesOf({50, 50}), FilingRule::Parallel,
                                          forms::OddsSeedOf("two-even-chances"));
  const double bothMiss = 0.25 + std::asin(forms::kCommonShiftShare) / (2 * std::numbers::pi);
  EXPECT_NEAR(bothMiss, 1.0 / 3, 1e-15);
  EXPECT_NEAR(odds.Slide, bothMiss, Tolerance(bothMiss));
  EXPECT_NEAR(odds.Landing[0][0], 0.5, Tolerance(0.5));
  EXPECT_NEAR(odds.Landing[1][0], 0.5 - bothMiss, Tolerance(0.5 - bothMiss));
  EXPECT_GT(std::abs(odds.Slide - 0.25), 2 * Tolerance(0.25))
      << "indistinguishable from independent entries";
}

// A later choice of a sequential form needs the extra margin; the first choice is filed alike.
TEST(FormOdds, SequentialFilingHoldsLaterChoicesToAHigherLine) {
  const auto choices = EntriesOf({60, 80, 95});
  const auto parallel = forms::SimulateFiling(choices, FilingRule::Parallel, 99);
  const auto sequential = forms::SimulateFiling(choices, FilingRule::Sequential, 99);
  EXPECT_EQ(sequential.Landing[0][0], parallel.Landing[0][0]);
  EXPECT_LT(sequential.Landing[1][0], parallel.Landing[1][0]);
  EXPECT_GT(sequential.Slide, parallel.Slide + 0.03);
}

// A group of two listed majors at 50 whose unlisted major stands at 80, then a sure entry. The
// group takes the student when any of its three majors does: by a listed one, else by
// reassignment (accepted) or to send them back (refused), after which the sure entry is never
// reached.
TEST(FormOdds, AGroupReassignsOrSendsBackAStudentOnlyItsUnlistedMajorsTake) {
  const auto listedMiss = [](double z) { return (1 - Takes(50, z)) * (1 - Takes(50, z)); };
  const double first = 0.5;
  const double second = OverTheShift([](double z) { return (1 - Takes(50, z)) * Takes(50, z); });
  const double throughUnlisted =
      OverTheShift([&](double z) { return listedMiss(z) * Takes(80, z); });
  const double groupMiss =
      OverTheShift([&](double z) { return listedMiss(z) * (1 - Takes(80, z)); });
  const double sureAfter =
      OverTheShift([&](double z) { return listedMiss(z) * (1 - Takes(80, z)) * Takes(95, z); });
  for (const bool reassignment : {true, false}) {
    SCOPED_TRACE(reassignment ? "accepts reassignment" : "refuses reassignment");
    const std::vector<OddsChoice> form = {{{50, 50}, {80}, reassignment}, {{95}}};
    const auto odds = forms::SimulateFiling(form, FilingRule::Parallel, 5);
    EXPECT_NEAR(odds.Landing[0][0], first, Tolerance(first));
    EXPECT_NEAR(odds.Landing[0][1], second, Tolerance(second));
    EXPECT_NEAR(odds.Landing[1][0], sureAfter, Tolerance(sureAfter));
    EXPECT_NEAR(reassignment ? odds.Reassigned[0] : odds.Rejected[0], throughUnlisted,
                Tolerance(throughUnlisted));
    EXPECT_EQ(reassignment ? odds.Rejected[0] : odds.Reassigned[0], 0);
    const double slide = groupMiss - sureAfter + (reassignment ? 0 : throughUnlisted);
    EXPECT_NEAR(odds.Slide, slide, Tolerance(slide));
  }
}

TEST(FormOdds, TheSameSeedGivesTheSameOutcome) {
  const auto choices = EntriesOf({40, 70, 85, 95});
  const auto seed = forms::OddsSeedOf("1866123456789012480");
  const auto once = forms::SimulateFiling(choices, FilingRule::Parallel, seed);
  const auto again = forms::SimulateFiling(choices, FilingRule::Parallel, seed);
  EXPECT_EQ(once.Landing, again.Landing);
  EXPECT_EQ(once.Slide, again.Slide);
  // FNV-1a's published values: the seed does not depend on the build.
  EXPECT_EQ(forms::OddsSeedOf(""), 14695981039346656037ULL);
  EXPECT_EQ(forms::OddsSeedOf("a"), 0xaf63dc4c8601ec8cULL);
}

modules::forms::VolunteerEntryVO Entry(std::int64_t index, double probability, bool known = true,
                                       std::string school = "") {
  modules::forms::VolunteerEntryVO e;
  e.Indexs = index;
  e.EnrollProbability = probability;
  e.ProbabilityKnown = known;
  e.SchoolCode = school.empty() ? "s" + std::to_string(index) : std::move(school);
  e.MajorCode = "m" + std::to_string(index);
  e.Fctj = 1;
  return e;
}

TEST(FormOdds, AnswerNamesEachEntryTheLikeliestOneAndTheGroups) {
  modules::forms::VolunteerVO form;
  form.ID = "form-1";
  // An unassessed entry never admits, whatever number it stores.
  form.Entries = {Entry(1, 90, false), Entry(2, 30), Entry(3, 95)};
  const auto odds = forms::OddsOfForm(form, FilingRule::Parallel);
  EXPECT_EQ(odds.FormRule, "平行");
  EXPECT_EQ(odds.Draws, forms::kOddsDraws);
  ASSERT_EQ(odds.Landing.size(), 3u);
  EXPECT_EQ(odds.Landing[0].LandingProbability, 0);
  EXPECT_EQ(odds.Landing[0].EnrollProbability, 90);
  EXPECT_FALSE(odds.Landing[0].ProbabilityKnown);
  EXPECT_EQ(odds.Landing[2].MajorCode, "m3");
  EXPECT_EQ(odds.ExpectedEntry, 3);
  EXPECT_FALSE(odds.Groups.has_value());
  EXPECT_EQ(forms::OddsOfForm(form, FilingRule::Parallel).Landing[1].LandingProbability,
            odds.Landing[1].LandingProbability);

  form.Entries = {Entry(1, 0), Entry(2, 0)};
  const auto hopeless = forms::OddsOfForm(form, FilingRule::Sequential);
  EXPECT_EQ(hopeless.FormRule, "顺序");
  EXPECT_EQ(hopeless.SlideProbability, 1);
  EXPECT_EQ(hopeless.ExpectedEntry, 0);

  // Two groups: A (entries 1, 2) refusing reassignment, B (entry 3).
  form.Entries = {Entry(1, 50, true, "A"), Entry(2, 60, true, "A"), Entry(3, 95, true, "B")};
  modules::forms::VolunteerGroupVO a{"A", "01", "甲", 0, "", {form.Entries[0], form.Entries[1]}};
  modules::forms::VolunteerGroupVO b{"B", "", "乙", 1, "", {form.Entries[2]}};
  form.Groups = std::vector<modules::forms::VolunteerGroupVO>{a, b};
  const auto grouped = forms::OddsOfForm(form, FilingRule::Parallel, {{80}, {}});
  ASSERT_TRUE(grouped.Groups.has_value());
  ASSERT_EQ(grouped.Groups->size(), 2u);
  const auto& ga = (*grouped.Groups)[0];
  EXPECT_EQ(ga.Indexs, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(ga.Fctj, 0);
  EXPECT_EQ(ga.ReassignedProbability, 0);
  EXPECT_GT(ga.RejectedProbability, 0);
  EXPECT_NEAR(ga.LandingProbability,
              grouped.Landing[0].LandingProbability + grouped.Landing[1].LandingProbability, 1e-12);
  EXPECT_EQ((*grouped.Groups)[1].LandingProbability, grouped.Landing[2].LandingProbability);
  double total = grouped.SlideProbability;
  for (const auto& g : *grouped.Groups) total += g.LandingProbability;
  EXPECT_NEAR(total, 1, 1e-12);
}

TEST(FormOdds, OnlySequentialRulesFileSequentially) {
  EXPECT_EQ(forms::FilingRuleOf("顺序"), FilingRule::Sequential);
  for (const std::string rule : {"平行", "", "其他"})
    EXPECT_EQ(forms::FilingRuleOf(rule), FilingRule::Parallel) << rule;
}

}  // namespace
