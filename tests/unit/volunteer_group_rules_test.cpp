// The rules of forms made of 院校专业组 that need no storage: which layouts of entries are
// groups, which groups a generated form takes and how it lays them out, and the advice on a form
// of groups (including the subjects a student misses, which any form gets).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modules/forms/volunteer_advice.hpp"
#include "modules/forms/volunteer_group_generation.hpp"
#include "modules/forms/volunteer_groups.hpp"

namespace {

using modules::admissions::ZqCalculationMajor;
using modules::forms::GroupKey;
namespace forms = modules::forms;

TEST(GroupLayout, RefusesEntriesThatAreNoGroupsNamingThem) {
  const GroupKey a{"1001", "01"}, b{"1001", "02"}, c{"1002", ""};
  const auto ones = [](std::size_t n) { return std::vector<std::int64_t>(n, 1); };
  const struct {
    std::string name;
    std::vector<GroupKey> keys;
    std::vector<std::int64_t> fctj;
    std::int64_t maxGroups;
    std::string message;  // empty: accepted
  } cases[] = {
      {"three groups in blocks", {a, a, b, c, c}, ones(5), 3, ""},
      {"no entries", {}, {}, 3, ""},
      {"six majors in a group", {a, a, a, a, a, a}, ones(6), 1, ""},
      {"a group split by another",
       {a, b, a, c, b},
       ones(5),
       9,
       "同一院校专业组的专业须连续填报: 1001/01, 1001/02"},
      {"seven majors in a group",
       {b, a, a, a, a, a, a, a},
       ones(8),
       9,
       "院校专业组的专业超过6个: 1001/01"},
      {"more groups than the rule takes", {a, b, c}, ones(3), 2, "院校专业组数量超过上限: 最多2个"},
      {"a group undecided about reassignment",
       {a, a, c, c},
       {1, 1, 1, 0},
       3,
       "同一院校专业组的服从调剂须一致: 1002"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const auto st = forms::CheckGroupLayout(t.keys, t.fctj, t.maxGroups);
    EXPECT_EQ(st.ok() ? std::string() : st.error().message, t.message);
  }
}

// A recommendation of school `school`'s group `group`; code "<school><group>-<probability>".
struct Seed {
  std::string school;
  std::string group;
  double probability;
  std::string reason{};
  std::string limits{};
};

TEST(GroupGeneration, TakesTheBestGroupsOfEachBandWithUpToSixMajorsEachReachFirst) {
  // In the list's order: best chances first.
  const std::vector<Seed> seeds = {
      {"A", "1", 99},
      {"B", "1", 98},
      {"A", "1", 97},
      {"A", "1", 96},
      {"A", "1", 95},
      {"A", "1", 94},
      {"A", "1", 90},
      {"B", "2", 88},
      {"D", "1", 86, "", "专业成绩不低于250.0分"},
      {"A", "1", 85},                // A/1's seventh major
      {"G", "1", 80, "no_history"},  // no assessment: never fairly safe
      {"B", "2", 75},
      {"C", "1", 70, "fixed_value"},
      {"E", "1", 70},
      {"E", "2", 65},
      {"C", "1", 66, "fixed_value"},  // no assessment, but a reach at most: taken as one
      {"E", "1", 62},
      {"B", "2", 40},
      {"F", "1", 30},
  };
  std::vector<ZqCalculationMajor> rows;
  std::vector<GroupKey> groupOf;
  for (const auto& s : seeds) {
    ZqCalculationMajor r;
    r.SchoolCode = s.school;
    r.MajorCode = s.school + s.group + "-" + std::to_string(static_cast<int>(s.probability));
    r.EnrollProbability = s.probability;
    r.ProbabilityReason = s.reason;
    r.OtherScoreLimitation = s.limits;
    rows.push_back(std::move(r));
    groupOf.push_back({s.school, s.group});
  }
  std::vector<const ZqCalculationMajor*> bestFirst;
  for (const auto& r : rows) bestFirst.push_back(&r);
  const modules::engine::StudentMarks marks{100, 100, 500, 200};

  const struct {
    std::string name;
    forms::BandCounts counts;
    std::int64_t entryCap;
    std::vector<std::string> codes;
    std::map<std::string, double> shortfall;
  } cases[] = {
      // Reach: C/1, E/1, E/2; fairly safe: B/2 (D/1's only major misses its minimum); safe:
      // A/1 (its six best majors), B/1.
      {"one of each band",
       {1, 1, 1},
       96,
       {"C1-66", "C1-70", "B2-40", "B2-75", "B2-88", "A1-90", "A1-94", "A1-95", "A1-96", "A1-97",
        "A1-99"},
       {}},
      // Each band from the lowest chances to the highest; equal chances in the list's order.
      {"more than there is",
       {4, 2, 2},
       96,
       {"E2-65", "C1-66", "C1-70", "E1-62", "E1-70", "B2-40", "B2-75", "B2-88", "B1-98", "A1-90",
        "A1-94", "A1-95", "A1-96", "A1-97", "A1-99"},
       {{"risky", 1}, {"stable", 1}}},
      // Nine places: safety keeps its majors, the fairly safe group the best two of its three,
      // the reach group none.
      {"the cap takes from reach first",
       {1, 1, 2},
       9,
       {"B2-75", "B2-88", "B1-98", "A1-90", "A1-94", "A1-95", "A1-96", "A1-97", "A1-99"},
       {{"risky", 1}}},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name);
    const auto picks = forms::PickGroupsForForm(bestFirst, groupOf, t.counts, marks, t.entryCap);
    std::vector<std::string> codes;
    for (const auto* row : picks.Entries) codes.push_back(row->MajorCode);
    EXPECT_EQ(codes, t.codes);
    std::map<std::string, double> shortfall(picks.Shortfall.begin(), picks.Shortfall.end());
    EXPECT_EQ(shortfall, t.shortfall);
  }
}

forms::VolunteerEntryVO Entry(std::int64_t index, double probability, std::string school,
                              std::int64_t fctj = 1) {
  forms::VolunteerEntryVO e;
  e.Indexs = index;
  e.EnrollProbability = probability;
  e.SchoolCode = std::move(school);
  e.Fctj = fctj;
  e.Batch = "本科";
  return e;
}

TEST(GroupAdvice, AGroupCountsAsOneChoiceOfItsBestMajor) {
  using Codes = std::map<std::string, std::vector<std::int64_t>>;
  const auto codes = [](const forms::FormFacts& form) {
    Codes out;
    for (const auto& a : forms::AdviseOn(form)) out[a.Code] = a.Indexs;
    return out;
  };
  forms::FormFacts form;
  // A reach group (its best 65), a fairly safe one refusing reassignment whose safer major comes
  // first, and a safe group of the first school.
  form.Entries = {Entry(1, 40, "A"),    Entry(2, 65, "A"), Entry(3, 80, "B", 0),
                  Entry(4, 62, "B", 0), Entry(5, 50, "A"), Entry(6, 95, "A")};
  form.MeetsLimits.assign(6, true);
  form.Groups = {{0, 1}, {2, 3}, {4, 5}};
  // Hard and risky majors inside groups with better chances are no hard choices, and two reach
  // entries of six are no risky form once grouped.
  EXPECT_EQ(
      codes(form),
      (Codes{{"order", {3}}, {"no_reassignment", {3, 4}}, {"duplicate_school", {1, 2, 5, 6}}}));

  // Ungrouped, the same entries are judged one by one.
  form.Groups.clear();
  EXPECT_EQ(codes(form), (Codes{{"too_risky", {1, 2, 4, 5}},
                                {"hard", {1, 5}},
                                {"order", {2, 3, 4}},
                                {"no_gradient", {3, 4, 5}},
                                {"no_reassignment", {3, 4}},
                                {"duplicate_school", {1, 2, 3, 4, 5, 6}}}));
}

TEST(GroupAdvice, SubjectsNotMetAreNamedPerEntry) {
  forms::FormFacts form;
  form.Entries = {Entry(1, 65, "A"), Entry(2, 80, "B"), Entry(3, 95, "C")};
  form.MeetsLimits.assign(3, true);
  form.MissingSubjects = {{"物理"}, {}, {"物理", "化学或生物"}};
  const auto advice = forms::AdviseOn(form);
  ASSERT_EQ(advice.size(), 1u);
  EXPECT_EQ(advice[0].Code, "subject_not_met");
  EXPECT_EQ(advice[0].Message,
            "这些志愿的选考科目要求未满足: 第1志愿缺少物理, 第3志愿缺少物理、化学或生物");
  EXPECT_EQ(advice[0].Indexs, (std::vector<std::int64_t>{1, 3}));
}

}  // namespace
