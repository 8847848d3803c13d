// The rules of the application forms that need no storage: the probability bands, the minimum
// scores read back from a calculation row, which recommendations a generated form takes and in
// what order, and the advice a form gets.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "modules/engine/score_limits.hpp"
#include "modules/forms/volunteer_advice.hpp"
#include "modules/forms/volunteer_generation.hpp"
#include "modules/recommend/probability_band.hpp"

namespace {

using modules::admissions::ZqCalculationMajor;
using modules::engine::StudentMarks;
using modules::forms::AdviseOn;
using modules::forms::FormFacts;
using modules::forms::PickForForm;
using modules::forms::VolunteerEntryVO;
namespace rec = modules::recommend;

// The cases sit in pairs on either side of 60, 73 and 93: a band starts at its lower bound and
// runs to just below the next one. 72.99 still gets the word of the band from 60, so the
// probability is compared as it stands and not rounded to 73 first.
TEST(ProbabilityBand, EachLowerBoundBelongsToItsBand) {
  const struct {
    double probability;
    std::string word;
  } cases[] = {{0, "难录取"},  {59.99, "难录取"}, {60, "可冲击"}, {72.99, "可冲击"},
               {73, "较稳妥"}, {92.99, "较稳妥"}, {93, "可保底"}, {100, "可保底"}};
  for (const auto& c : cases)
    EXPECT_EQ(rec::BandWord(rec::BandOf(c.probability)), c.word) << c.probability;
}

// The text FormatScoreLimits writes is what MeetsScoreLimits later parses, so the two must agree
// on wording, separator and number format. Minimums the plan does not set are left out: only the
// Chinese and professional ones appear here, with one decimal.
TEST(ScoreLimits, StoredTextIsReadBackAgainstTheMarks) {
  modules::admissions::MajorPlan plan;
  plan.ChineseScoreLimitation = 90;
  plan.ProfessionalScoreLimitation = 180.5;
  const std::string text = modules::engine::FormatScoreLimits(plan);
  // This stops the test on a mismatch, because the first three rows below reuse the text and would
  // prove nothing if it were worded differently.
  ASSERT_EQ(text, "语文成绩不低于90.0分,专业成绩不低于180.5分");
  const struct {
    std::string text;
    // Given in the order Chinese, foreign language, culture, professional: {0, 60, 399, 0} meets
    // the foreign language minimum of 60 but misses the culture minimum of 400 by one mark.
    StudentMarks marks;
    bool meets;
  } cases[] = {
      {text, {90, 0, 0, 180.5}, true},       // exactly the minimums
      {text, {89.5, 150, 700, 300}, false},  // Chinese short
      {text, {120, 0, 0, 180}, false},       // professional short
      {"", {0, 0, 0, 0}, true},              // no minimums
      {"外语成绩不低于60.0分,文化成绩不低于400.0分", {0, 60, 399, 0}, false},
      {"外语成绩不低于60.0分,文化成绩不低于400.0分", {0, 60, 400, 0}, true},
  };
  // One missed minimum is enough to fail; 150 and 700 elsewhere do not make up for 89.5 in
  // Chinese. An empty text sets no condition, so even zero marks pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(modules::engine::MeetsScoreLimits(c.text, c.marks), c.meets);
  }
}

// A row of the recommendations: code "m<probability>", optionally with a minimum text.
ZqCalculationMajor Row(double probability, std::string limits = "") {
  ZqCalculationMajor r;
  // The cast drops any fraction, so rows need whole and distinct probabilities for their codes to
  // tell them apart.
  r.MajorCode = "m" + std::to_string(static_cast<int>(probability));
  r.EnrollProbability = probability;
  // The minimum is kept as text in the wording of FormatScoreLimits, which PickForForm checks
  // against the student's marks.
  r.OtherScoreLimitation = std::move(limits);
  return r;
}

// Each band is filled from the top of the list, then the picks are turned round to ascend. By
// default the reach band gives 72, 70 and 65 out of four, and they are listed as 65, 70, 72 ahead
// of the stable and safe groups.
TEST(FormGeneration, TakesTheBestOfEachBandAndListsReachFirstEachGroupAscending) {
  // Best first, as the list orders them.
  const std::vector<ZqCalculationMajor> rows = {
      Row(99), Row(97), Row(95), Row(94), Row(90), Row(85, "专业成绩不低于250.0分"),
      Row(80), Row(75), Row(72), Row(70), Row(65), Row(61),
      Row(50)};
  // The picks are read through pointers, so rows must outlive them and must not be resized while
  // they are in use.
  std::vector<const ZqCalculationMajor*> bestFirst;
  for (const auto& r : rows) bestFirst.push_back(&r);
  // The professional mark of 200 misses the minimum of 250 on the row with 85, which therefore
  // never appears among the picks although its band has room.
  const StudentMarks marks{100, 100, 500, 200};

  const struct {
    std::string name;
    // Wanted numbers in the order reach, stable, safe; {5, 0, 2} asks for no stable entry at all.
    // An empty initializer takes the defaults, which come to 3, 5 and 2.
    modules::forms::BandCounts counts;
    std::vector<std::string> codes;
    // How many entries a band lacks, for bands that could not be filled. By default five stable
    // ones are wanted and only 90, 80 and 75 qualify, which leaves 2; a filled band has no key.
    std::map<std::string, double> shortfall;
  } cases[] = {
      {"defaults", {}, {"m65", "m70", "m72", "m75", "m80", "m90", "m97", "m99"}, {{"stable", 2}}},
      {"one each", {1, 1, 1}, {"m72", "m90", "m99"}, {}},
      {"more reach than there is",
       {5, 0, 2},
       {"m61", "m65", "m70", "m72", "m97", "m99"},
       {{"risky", 1}}},
      {"none", {0, 0, 0}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto picks = PickForForm(bestFirst, c.counts, marks);
    std::vector<std::string> codes;
    for (const auto* row : picks.Entries) codes.push_back(row->MajorCode);
    EXPECT_EQ(codes, c.codes);
    // Copying into a map leaves the order in which the shortfalls are reported out of the
    // comparison.
    std::map<std::string, double> shortfall(picks.Shortfall.begin(), picks.Shortfall.end());
    EXPECT_EQ(shortfall, c.shortfall);
  }
}

// Many majors share the cap of 95: the list's order (lower school code, major code, enrolment
// code first) decides which are picked and how they stand on the form; a stored number that is
// no assessment is never a safe or fairly safe pick.
TEST(FormGeneration, TiesGoToTheLowerCodesAndUnknownRowsAreNeverSafe) {
  const auto row = [](std::string school, std::string major, std::string enrollment,
                      double probability, std::string reason = "") {
    ZqCalculationMajor r;
    r.SchoolCode = std::move(school);
    r.MajorCode = std::move(major);
    r.EnrollmentCode = std::move(enrollment);
    r.EnrollProbability = probability;
    r.ProbabilityReason = std::move(reason);
    return r;
  };
  // As the list orders them: probability descending, then the codes ascending.
  const std::vector<ZqCalculationMajor> rows = {row("1001", "A", "1", 95),
                                                row("1001", "A", "2", 95),
                                                row("1001", "B", "1", 95),
                                                row("1002", "A", "1", 95),
                                                row("1003", "A", "1", 94, "fixed_value"),
                                                row("1004", "A", "1", 80, "no_history"),
                                                row("1005", "A", "1", 78)};
  std::vector<const ZqCalculationMajor*> bestFirst;
  for (const auto& r : rows) bestFirst.push_back(&r);
  // No reach, one stable and three safe entries are wanted. The row at 80 has no history, so the
  // stable place goes to the one at 78; the first three rows at 95 fill the safe places and school
  // 1002 is left over.
  const auto picks = PickForForm(bestFirst, {0, 1, 3}, StudentMarks{100, 100, 500, 200});
  std::vector<std::string> picked;
  for (const auto* r : picks.Entries)
    picked.push_back(r->SchoolCode + "/" + r->MajorCode + "/" + r->EnrollmentCode);
  // Equal probabilities keep the list's order even though the form ascends. Simply reversing the
  // picks would put 1001/B/1 before 1001/A/1.
  EXPECT_EQ(picked, (std::vector<std::string>{"1005/A/1", "1001/A/1", "1001/A/2", "1001/B/1"}));
  EXPECT_TRUE(picks.Shortfall.empty());
}

// The defaults raise no advice by themselves: reassignment is accepted (Fctj is 1), the batch is
// the same throughout and the probability counts as assessed. A case then spells out only what it
// is about.
VolunteerEntryVO Entry(std::int64_t index, double probability, std::int64_t fctj = 1,
                       std::string school = "", std::string batch = "本科", bool known = true) {
  VolunteerEntryVO e;
  e.Indexs = index;
  e.EnrollProbability = probability;
  e.Fctj = fctj;
  e.Batch = std::move(batch);
  e.ProbabilityKnown = known;
  // Without a given school the index makes a code of its own, such as s2, so duplicate_school
  // cannot fire by accident.
  e.SchoolCode = school.empty() ? "s" + std::to_string(index) : std::move(school);
  return e;
}

TEST(FormAdvice, EachCodeNamesTheEntriesItConcerns) {
  const auto codes = [](const FormFacts& form) {
    // Keyed by code, so the cases compare which advice is given and for which entries; the order
    // is left to the next test.
    std::map<std::string, std::vector<std::int64_t>> out;
    for (const auto& a : AdviseOn(form)) {
      EXPECT_FALSE(a.Message.empty()) << a.Code;
      out[a.Code] = a.Indexs;
    }
    return out;
  };
  using Codes = std::map<std::string, std::vector<std::int64_t>>;
  const struct {
    std::string name;
    // Entries, then one flag per entry for meeting its minimum scores, then whether the score is
    // no longer active. The flags are matched to entries by position, so both lists need the same
    // length.
    FormFacts form;
    // The complete set of advice, so an unexpected extra code fails too. An empty index list marks
    // advice about the form as a whole, such as no_safe or stale_score. For a batch mix the list
    // names the entries of both batches, not just the odd one.
    Codes expected;
  } cases[] = {
      {"a sound form", {{Entry(1, 65), Entry(2, 80), Entry(3, 95)}, {true, true, true}, false}, {}},
      {"no safety entry",
       {{Entry(1, 65), Entry(2, 80), Entry(3, 85)}, {true, true, true}, false},
       {{"no_safe", {}}}},
      {"mostly reach and hard",
       {{Entry(1, 30), Entry(2, 65), Entry(3, 95)}, {true, true, true}, false},
       {{"too_risky", {1, 2}}, {"hard", {1}}}},
      {"safety before reach",
       {{Entry(1, 95), Entry(2, 80), Entry(3, 65), Entry(4, 96)}, {true, true, true, true}, false},
       {{"order", {1, 2}}, {"no_gradient", {1, 2, 3}}}},
      {"score no longer active",
       {{Entry(1, 65), Entry(2, 95)}, {true, true}, true},
       {{"stale_score", {}}}},
      {"refusing reassignment and missing a minimum",
       {{Entry(1, 65, 0), Entry(2, 80), Entry(3, 95, 0)}, {true, false, true}, false},
       {{"no_reassignment", {1, 3}}, {"limit_not_met", {2}}}},
      {"one school twice",
       {{Entry(1, 65, 1, "A"), Entry(2, 80, 1, "B"), Entry(3, 95, 1, "A")},
        {true, true, true},
        false},
       {{"duplicate_school", {1, 3}}}},
      {"empty form", {{}, {}, false}, {{"no_safe", {}}}},
      {"a probability that is no assessment",
       {{Entry(1, 0, 1, "", "本科", false), Entry(2, 80), Entry(3, 85), Entry(4, 95)},
        {true, true, true, true},
        false},
       {{"hard", {1}}, {"unknown_probability", {1}}}},
      {"two batches",
       {{Entry(1, 65, 1, "", "本科"), Entry(2, 80, 1, "", "本科A段"), Entry(3, 95, 1, "", "本科")},
        {true, true, true},
        false},
       {{"mixed_batch", {1, 2, 3}}}},
      {"one batch written with and without 批",
       {{Entry(1, 65, 1, "", "本科"), Entry(2, 80, 1, "", "本科批"), Entry(3, 95, 1, "", "本科")},
        {true, true, true},
        false},
       {}},
  };
  // Two of three entries below 73 are too risky, while one of two is not. In the form 95, 80, 65,
  // 96 the chance falls twice in a row, so no_gradient names 1, 2 and 3, and order names the two
  // entries standing ahead of the reach one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(codes(c.form), c.expected);
  }
}

// Two forms are needed to see the whole sequence: the first has a safe entry and no slide figure,
// so it cannot raise no_safe or slide_risk. With entry 2 unassessed, its no_gradient comes from 95
// falling to 50.
TEST(FormAdvice, CodesComeInTheirFixedOrder) {
  const FormFacts form{
      {Entry(1, 95, 0, "A"), Entry(2, 30, 1, "A", "提前批", false), Entry(3, 50, 1, "B")},
      {false, true, true},
      true};
  std::vector<std::string> order;
  for (const auto& a : AdviseOn(form)) order.push_back(a.Code);
  EXPECT_EQ(order,
            (std::vector<std::string>{"too_risky", "hard", "order", "no_gradient", "stale_score",
                                      "no_reassignment", "limit_not_met", "duplicate_school",
                                      "unknown_probability", "mixed_batch"}));
  // Rising from 30 to 50 with nothing at 93 or above, this form raises no_safe but neither order
  // nor no_gradient. It shows that no_safe and slide_risk come ahead of too_risky.
  FormFacts sliding{{Entry(1, 30), Entry(2, 50)}, {true, true}, false};
  sliding.Slide = modules::forms::SlideFigure{0.4, "平行", 10000};
  order.clear();
  for (const auto& a : AdviseOn(sliding)) order.push_back(a.Code);
  EXPECT_EQ(order, (std::vector<std::string>{"no_safe", "slide_risk", "too_risky", "hard"}));
}

// slide_risk reads the odds' figure; no_gradient the assessed entries' probabilities in order.
TEST(FormAdvice, SlideRiskAboveATenthAndNoGradientAtEveryFall) {
  const auto formOf = [](std::vector<VolunteerEntryVO> entries, double slide) {
    FormFacts f{std::move(entries), {}, false};
    // The flags are sized from the stored entries, since the parameter has already been moved
    // from. Setting them to true keeps limit_not_met out of these cases.
    f.MeetsLimits.assign(f.Entries.size(), true);
    f.Slide = modules::forms::SlideFigure{slide, "平行", 10000};
    return f;
  };
  // The advice is moved out of the list so that the result can be used after the list is gone; an
  // empty result means the code was not given.
  const auto find = [](const FormFacts& form, const std::string& code) {
    std::optional<modules::forms::VolunteerAdviceVO> out;
    for (auto& a : AdviseOn(form))
      if (a.Code == code) out = std::move(a);
    return out;
  };
  const struct {
    std::string name;
    FormFacts form;
    std::optional<std::string> slideMessage;
    // Indexes of the entries at a fall, or nothing if no fall is expected. An unassessed entry is
    // skipped, so 65, unknown, 60 is a fall between 1 and 3. Bands play no part: 80 before 75
    // counts although both are stable.
    std::optional<std::vector<std::int64_t>> falling;
  } cases[] = {
      {"rising, a tenth slides", formOf({Entry(1, 65), Entry(2, 80), Entry(3, 95)}, 0.10),
       std::nullopt, std::nullopt},
      {"rising, more than a tenth slides",
       formOf({Entry(1, 65), Entry(2, 80), Entry(3, 95)}, 0.1234),
       "按平行志愿模拟 10000 次，约 12.3% 的情况下所有志愿都未被录取（滑档），"
       "建议在志愿单后部增加可保底的志愿",
       std::nullopt},
      {"equal chances are no fall", formOf({Entry(1, 95), Entry(2, 95)}, 0), std::nullopt,
       std::nullopt},
      {"one fall inside the same band", formOf({Entry(1, 80), Entry(2, 75), Entry(3, 95)}, 0),
       std::nullopt, std::vector<std::int64_t>{1, 2}},
      {"an unassessed entry is passed over",
       formOf({Entry(1, 65), Entry(2, 0, 1, "", "本科", false), Entry(3, 60), Entry(4, 95)}, 0),
       std::nullopt, std::vector<std::int64_t>{1, 3}},
      {"nothing assessed: the certain slide is no measured risk",
       formOf({Entry(1, 0, 1, "", "本科", false), Entry(2, 0, 1, "", "本科", false)}, 1),
       std::nullopt, std::nullopt},
  };
  // The slide threshold is exclusive: 0.10 gives no advice, while 0.1234 does and is shown as
  // 12.3%. A slide of 1 stays silent when no entry has an assessed probability.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto slide = find(c.form, "slide_risk");
    EXPECT_EQ(slide.has_value(), c.slideMessage.has_value());
    // The presence check above does not stop the test, so both sides are tested again before they
    // are read.
    if (slide && c.slideMessage) {
      EXPECT_EQ(slide->Message, *c.slideMessage);
      EXPECT_TRUE(slide->Indexs.empty());
    }
    const auto gradient = find(c.form, "no_gradient");
    EXPECT_EQ(gradient.has_value(), c.falling.has_value());
    if (gradient && c.falling) {
      EXPECT_EQ(gradient->Indexs, *c.falling);
    }
  }
  // The message quotes the pair by position and prints a fraction only where there is one: 80% but
  // 75.5%.
  const auto fall = find(formOf({Entry(1, 80), Entry(2, 75.5), Entry(3, 95)}, 0), "no_gradient");
  ASSERT_TRUE(fall.has_value());
  EXPECT_EQ(fall->Message,
            "录取概率没有从前到后逐步升高：第1志愿（80%）排在第2志愿（75.5%）之前。志愿依次投档，"
            "概率较高的志愿排在前面会使其后的志愿失去作用，建议按录取概率从低到高排列");
  // A group's chance is its best major's: 90 before 85 falls, the 50 inside the first does not.
  auto grouped = formOf({Entry(1, 50), Entry(2, 90), Entry(3, 85), Entry(4, 95)}, 0);
  // Groups hold positions in the entry list counted from 0, while the advice reports indexes
  // counted from 1. The groups here have chances of 90, 85 and 95.
  grouped.Groups = {{0, 1}, {2}, {3}};
  const auto groupFall = find(grouped, "no_gradient");
  ASSERT_TRUE(groupFall.has_value());
  // Both groups at the fall are named with their members, so entry 1 is listed although its own 50
  // is not part of the comparison.
  EXPECT_EQ(groupFall->Indexs, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_NE(groupFall->Message.find("第1个院校专业组（90%）排在第2个院校专业组（85%）之前"),
            std::string::npos)
      << groupFall->Message;
  // Without the odds worked out there is no slide advice at all.
  auto unknownOdds = formOf({Entry(1, 30)}, 0.9);
  // Clearing the figure differs from a slide of 0: it means the odds are unknown, so the 0.9 set
  // above no longer counts.
  unknownOdds.Slide.reset();
  EXPECT_FALSE(find(unknownOdds, "slide_risk").has_value());
}

}  // namespace
