// The probability pass over in-memory candidates, and the calculation record built from them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/database.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/engine/calculation_row_writer.hpp"
#include "modules/engine/composite_score.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/score_rules.hpp"

namespace {

namespace svc = modules::engine;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::engine::SchoolMajorDTO;
using modules::engine::StudentScore;
using modules::engine::ZqHistoryMajorEnrollDTO;

// The first number is the line for the cultural score, the second the line for the professional
// one. Swapped, a professional score of 228 would be held against 430.
ZqHistoryScoreControlLine Line(std::string batch, double cultural, double special) {
  ZqHistoryScoreControlLine l;
  l.Batch = std::move(batch);
  l.CulturalScore = cultural;
  l.SpecialScore = special;
  return l;
}

// The default expression takes the professional score alone, the same one that 文过专排 implies, so
// years built without a fourth argument count for the worked example.
ZqHistoryMajorEnrollDTO History(std::string year, double admission, double control,
                                std::string op = "文*0+专*1") {
  ZqHistoryMajorEnrollDTO d;
  d.Year = std::move(year);
  d.AdmissionLine = admission;
  d.ControlLine = control;
  d.ProbabilityOperator = std::move(op);
  return d;
}

// The student clears the 430/200 line by 50 and by 28, so nothing stops the worked example until a
// case changes something.
StudentScore FineArtsStudent() {
  StudentScore s;
  s.ProfessionalCategory = "美术类";
  s.CognitioPolyclinic = "文科";
  s.CulturalScore = 480;
  s.ProfessionalScore = 228;
  s.EnglishScore = 100;
  return s;
}

// The worked example: rule "文过专排" without an expression, two history years.
SchoolMajorDTO WorkedExample() {
  SchoolMajorDTO m;
  m.SchoolCode = "1001";
  m.MajorType = "美术类";
  m.Batch = "本科";
  m.PrivateRulesEnrollProbability = "文过专排";
  // The years leave margins of 240 − 200 = 40 and 230 − 200 = 30, a mean of 35. The student stands
  // 228 − 200 = 28 over this year's line, and 28 ÷ 35 × 75 = 60.
  m.HistoryMajorEnrollMap = {{"2025", History("2025", 240, 200)},
                             {"2024", History("2024", 230, 200)}};
  return m;
}

const svc::ControlLineMap kBachelorLine = {{"本科", Line("本科", 430, 200)}};

// The two expected numbers together tell how far a candidate got: 0 and 0 when a line or minimum
// is missed, 0 and 228 when the score was converted but no probability could follow.
struct PassCase {
  std::string name;
  std::function<void(SchoolMajorDTO&, StudentScore&, svc::ControlLineMap&)> change;
  double probability;
  double studentScore;
};

TEST(ProbabilityPass, OutcomePerCandidate) {
  const std::vector<PassCase> cases = {
      {"worked example", [](auto&, auto&, auto&) {}, 60, 228},
      {"2024 with another expression",
       [](auto& m, auto&, auto&) {
         // The plan is still judged by 文*0+专*1, so 2024 no longer counts and only the 2025 margin
         // is left: 28 ÷ 40 × 75 = 52.5.
         m.HistoryMajorEnrollMap["2024"].ProbabilityOperator = "文*1+专*0";
       },
       52.5, 228},
      {"cultural 429 misses the line", [](auto&, auto& s, auto&) { s.CulturalScore = 429; }, 0, 0},
      {"sports major of school 6085",
       [](auto& m, auto&, auto&) {
         // It takes the type and the school together to get 0. The next case keeps the type with
         // school 1001 and is judged: the 2024 margin is weighted to 30 × 7.5 = 225, the mean is
         // 132.5, and 28 ÷ 132.5 × 75 is about 15.85.
         m.MajorType = "体育类";
         m.SchoolCode = "6085";
       },
       0, 0},
      {"sports major of another school: weighted history",
       [](auto& m, auto&, auto&) { m.MajorType = "体育类"; },
       28.0 / ((40 + 30 * 7.5) / 2) * 100 * 0.75, 228},
      {"other rule without expression gets 5",
       [](auto& m, auto&, auto&) { m.PrivateRulesEnrollProbability = "文线专排"; }, 5.0, 0},
      {"专过文排 implies the cultural expression",
       [](auto& m, auto&, auto&) {
         // Here the cultural score ranks: (480 − 430) ÷ (470 − 430) × 75 = 93.75. The history is
         // replaced because the worked example's years were published under the professional
         // expression and would not count.
         m.PrivateRulesEnrollProbability = "专过文排";
         m.HistoryMajorEnrollMap = {{"2025", History("2025", 470, 430, "文*1+专*0")}};
       },
       93.75, 480},
      {"empty private rule keeps 0 with an expression",
       [](auto& m, auto&, auto&) {
         // An expression alone is not enough. Without a rule the candidate keeps a student score
         // of 0 as well, not the 228 this expression would give.
         m.PrivateRulesEnrollProbability.clear();
         m.PrivateProbabilityOperator = "文*0+专*1";
       },
       0, 0},
      {"English minimum not met",
       [](auto& m, auto& s, auto&) {
         // The student is one point short of the minimum. The refusal leaves the student score at
         // 0 too, although both control lines are passed.
         m.EnglishScoreLimitation = 100;
         s.EnglishScore = 99;
       },
       0, 0},
      {"cultural minimum not met", [](auto& m, auto&, auto&) { m.CulturalScoreLimitation = 481; },
       0, 0},
      {"文过专排主科 passing both lines still ends at 0",
       [](auto& m, auto&, auto&) {
         // Under this rule the score is converted to 228 but no probability follows, even with 480
         // and 228 over 430 and 200. The next case lowers the professional score to 199, and then
         // the converted score is not written either.
         m.PrivateRulesEnrollProbability = "文过专排主科";
         m.PrivateProbabilityOperator = "文*0+专*1";
       },
       0, 228},
      {"文过专排主科 needs the professional line too",
       [](auto& m, auto& s, auto&) {
         m.PrivateRulesEnrollProbability = "文过专排主科";
         m.PrivateProbabilityOperator = "文*0+专*1";
         s.ProfessionalScore = 199;
       },
       0, 0},
      {"no line for the batch nor 本科",
       [](auto& m, auto&, auto& lines) {
         // The fallback is the 本科 line itself. 本科A段 does not stand in for it, so 专科 has nothing to
         // be measured against.
         m.Batch = "专科";
         lines = {{"本科A段", Line("本科A段", 400, 180)}};
       },
       0, 0},
      {"batch without a line uses 本科", [](auto& m, auto&, auto&) { m.Batch = "专科"; }, 60, 228},
      {"empty batch: converted but no probability", [](auto& m, auto&, auto&) { m.Batch.clear(); },
       0, 228},
      {"提前批 uses the 本科A段 line",
       [](auto& m, auto&, auto& lines) {
         // The two lines differ in the professional part so that the choice shows: against 200 the
         // result is 28 ÷ 35 × 75 = 60, against 220 it would be 8 ÷ 35 × 75, about 17.
         m.Batch = "提前批";
         lines = svc::MapByBatch({Line("本科A段", 430, 200), Line("本科", 430, 220)});
       },
       60, 228},
      {"converted control line 0",
       [](auto&, auto&, auto& lines) {
         // Both scores pass a line of 0, so the student is converted to 228, but a converted
         // control line of 0 must end at 0 and not be used for a margin of 228.
         lines = {{"本科", Line("本科", 0, 0)}};
       },
       0, 228},
      {"control line converted by terms that overflow both ways",
       [](auto& m, auto& s, auto&) {
         // For the line, 200 × 1e307 is beyond a double, so the terms add infinity to minus
         // infinity and give NaN. The student's own 0 still converts to 0. Ordered comparisons
         // with NaN are false, so a check such as "line <= 0" alone would let it through to the
         // result.
         const std::string op = "专*1e307+专*-1e307";
         m.PrivateRulesEnrollProbability = "文线专排";
         m.PrivateProbabilityOperator = op;
         // The year carries the same expression, so it is not a mismatch of expressions that makes
         // this result 0.
         m.HistoryMajorEnrollMap = {{"2025", History("2025", 240, 200, op)}};
         s.ProfessionalScore = 0;
       },
       0, 0},
      {"no usable history year", [](auto& m, auto&, auto&) { m.HistoryMajorEnrollMap.clear(); }, 0,
       228},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto major = WorkedExample();
    auto student = FineArtsStudent();
    auto lines = kBachelorLine;
    c.change(major, student, lines);
    // The vector holds a copy, so major still has what the case set up and can be compared with
    // the judged candidate below.
    std::vector<SchoolMajorDTO> candidates{major};
    svc::SetEnrollProbabilities(lines, candidates, student);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_DOUBLE_EQ(candidates[0].EnrollProbability, c.probability);
    EXPECT_DOUBLE_EQ(candidates[0].StudentScore, c.studentScore);
    EXPECT_DOUBLE_EQ(candidates[0].PrivateStudentScore, c.studentScore);
    // The pass never writes the candidate's own expression or the public converted score.
    EXPECT_EQ(candidates[0].PrivateProbabilityOperator, major.PrivateProbabilityOperator);
    EXPECT_EQ(candidates[0].StudentConvertedScore, 0);
  }
}

// A plan that names no expression ranks by the province's composite when the student has one:
// 480/228 under 0.5/0.5, 750/300 make 525, the line 430/200 makes 465, and the history years
// published without an expression count (their lines are composites already).
TEST(ProbabilityPass, CompositeRanksThePlansWithoutAnExpression) {
  // The professional score is scaled to the cultural full mark first: 480 × 0.5 + 228 × 2.5 × 0.5
  // = 240 + 285 = 525. The line goes the same way: 430 × 0.5 + 200 × 2.5 × 0.5 = 215 + 250 = 465.
  modules::admissions::ZqProvinceRule rule;
  rule.CultureWeight = 0.5;
  rule.ProfessionalWeight = 0.5;
  rule.ProfessionalFull = 300;
  const auto formula = svc::FormulaOf(rule);
  ASSERT_TRUE(formula);
  // The margins are 80, 70 and 40. The 2023 year counts only when the plan is judged by that same
  // expression, the other two only when it is judged by the composite, so the result shows which
  // years were used.
  const auto compositePlan = [](SchoolMajorDTO& m) {
    m.PrivateRulesEnrollProbability = "综合分";
    m.HistoryMajorEnrollMap = {{"2025", History("2025", 545, 465, "")},
                               {"2024", History("2024", 535, 465, "")},
                               {"2023", History("2023", 240, 200, "文*0+专*1")}};
  };
  struct Case {
    std::string name;
    std::function<void(SchoolMajorDTO&)> plan;
    bool composite;
    double probability, studentScore;
    std::string reason;
  };
  const std::vector<Case> cases = {
      // (525 − 465) ÷ ((80 + 70) ÷ 2) × 75
      {"no expression: the composite", compositePlan, true, 60, 525, ""},
      {"no composite: the fixed value as before", compositePlan, false, 5, 0, "fixed_value"},
      // 228 − 200 = 28 against the 2023 margin of 40
      {"the plan's own expression wins",
       [&](SchoolMajorDTO& m) {
         compositePlan(m);
         m.PrivateProbabilityOperator = "文*0+专*1";
       },
       true, 52.5, 228, ""},
      {"so does the expression its rule implies",
       [&](SchoolMajorDTO& m) {
         // The DTO's expression stays unset here. The one implied by the rule still goes before
         // the composite, which leaves 2023 alone and gives the same 28 ÷ 40 × 75 = 52.5.
         compositePlan(m);
         m.PrivateRulesEnrollProbability = "文过专排";
       },
       true, 52.5, 228, ""},
      {"no history year without an expression",
       [&](SchoolMajorDTO& m) {
         // Only 2023 is left, and it does not count for the composite. The student's 525 is
         // written all the same, with a probability of 0.
         compositePlan(m);
         m.HistoryMajorEnrollMap.erase("2025");
         m.HistoryMajorEnrollMap.erase("2024");
       },
       true, 0, 525, "no_history"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto major = WorkedExample();
    c.plan(major);
    auto student = FineArtsStudent();
    // Building the formula changes nothing by itself. A student who has not been through this call
    // has no composite, and the plan then gets the fixed 5.
    if (c.composite) svc::SetComposite(student, formula);
    // The explanation writes its results into major besides returning the trace, so major must be
    // a copy that the case may change.
    const auto trace = svc::ExplainEnrollProbability(kBachelorLine, major, student);
    EXPECT_DOUBLE_EQ(major.EnrollProbability, c.probability);
    EXPECT_DOUBLE_EQ(major.StudentScore, c.studentScore);
    EXPECT_EQ(major.ProbabilityReason, c.reason);
    // The expression gives 228 in these cases, so an expected 525 marks those judged by the
    // composite. That includes the case without history, where the trace must still say so.
    EXPECT_EQ(trace.ByComposite, c.composite && c.studentScore == 525);
    if (trace.ByComposite) {
      EXPECT_DOUBLE_EQ(trace.ConvertedControlLine, 465);
    }
  }
}

// The refused candidate stands in the middle, its minimum of 500 being above the student's 480.
// Dropping it would change the size, and moving it would put its 0 in another place. The name
// tells the third candidate from the first, which is otherwise equal.
TEST(ProbabilityPass, KeepsOrderAndLength) {
  auto failing = WorkedExample();
  failing.CulturalScoreLimitation = 500;
  std::vector<SchoolMajorDTO> candidates{WorkedExample(), failing, WorkedExample()};
  candidates[2].MajorName = "last";
  svc::SetEnrollProbabilities(kBachelorLine, candidates, FineArtsStudent());
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_DOUBLE_EQ(candidates[0].EnrollProbability, 60);
  EXPECT_DOUBLE_EQ(candidates[1].EnrollProbability, 0);
  EXPECT_EQ(candidates[2].MajorName, "last");
  EXPECT_DOUBLE_EQ(candidates[2].EnrollProbability, 60);
}

// The pass remembers what each batch and expression gave for the candidates after it; an
// explanation works one candidate out alone. Over many batches (with and without 批, with and
// without a line of their own) and more expressions than a pass usually meets, each candidate
// must get from the pass exactly what its explanation gives it.
TEST(ProbabilityPass, EachCandidateGetsWhatItsExplanationGivesIt) {
  // The 8 batches, 5 rules and 17 expressions are picked by index, and these lengths share no
  // factor. The same three indexes meet again only after 8 × 5 × 17 = 680 candidates, far beyond
  // the 240 built here.
  const std::vector<std::string> batches = {"本科", "本科批", "本科A段", "提前批",
                                            "提前", "专科",   "",        "本科A段批"};
  const std::vector<std::string> rules = {"文过专排", "专过文排", "文线专排", "文过专排主科", ""};
  std::vector<std::string> ops = {"", "文*0+专*1", "文*1+专*0", "文* 1", "专*2"};
  // Only i % 10 enters the text: 1 gives 文*0.1+专*0.9, and 11 and 12 repeat the texts of 1 and 2.
  for (int i = 1; i <= 12; ++i)
    ops.push_back("文*0." + std::to_string(i % 10) + "+专*0." + std::to_string(10 - i % 10));
  std::vector<SchoolMajorDTO> candidates;
  for (std::size_t i = 0; i < 240; ++i) {
    auto m = WorkedExample();
    m.Batch = batches[i % batches.size()];
    m.PrivateRulesEnrollProbability = rules[i % rules.size()];
    m.PrivateProbabilityOperator = ops[i % ops.size()];
    // Most years were published under the expression the plan is judged by, some not.
    const auto& published = i % 3 == 0 ? ops[(i + 1) % ops.size()] : m.PrivateProbabilityOperator;
    for (auto& [year, h] : m.HistoryMajorEnrollMap) {
      // The year gets the expression that follows from the rule and the text together. A plan
      // whose rule implies an expression would otherwise meet years that name none, and those do
      // not count for it.
      h.ProbabilityOperator = svc::OperatorUsed(m.PrivateRulesEnrollProbability, published);
      // This moves the margins by 0 to 12 points, so candidates that share a batch and an
      // expression still differ in history. A remembered value that wrongly included the history
      // would show up as a difference.
      h.AdmissionLine += static_cast<double>(i % 13);
    }
    candidates.push_back(std::move(m));
  }
  // With the first set, batches without a line can fall back to 本科; with the second that line is
  // gone too, so more candidates stop early.
  const auto withFallback = svc::MapByBatch({Line("本科A段", 420, 190), Line("本科", 430, 200)});
  const auto withoutFallback = svc::MapByBatch({Line("本科A段", 420, 190)});
  for (const auto* lines : {&withFallback, &withoutFallback}) {
    auto passed = candidates;
    svc::SetEnrollProbabilities(*lines, passed, FineArtsStudent());
    int computed = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      SCOPED_TRACE(candidates[i].Batch + " " + candidates[i].PrivateRulesEnrollProbability + " " +
                   candidates[i].PrivateProbabilityOperator);
      // The explanation also writes into its candidate, so it gets a fresh copy of the input and
      // never one the pass has already judged.
      auto alone = candidates[i];
      const auto trace = svc::ExplainEnrollProbability(*lines, alone, FineArtsStudent());
      // The comparison is exact and not within a tolerance: both ways must do the same arithmetic
      // in the same order, or the saved figure could differ from the explained one in the last
      // digits.
      EXPECT_EQ(passed[i].EnrollProbability, alone.EnrollProbability);
      EXPECT_EQ(passed[i].StudentScore, alone.StudentScore);
      EXPECT_EQ(passed[i].ProbabilityReason, alone.ProbabilityReason);
      EXPECT_EQ(passed[i].ProbabilityModel, alone.ProbabilityModel);
      computed += trace.Outcome == svc::ProbabilityOutcome::Computed;
    }
    // The mix reaches the formula, not only the early stops.
    EXPECT_GT(computed, 20);
  }
}

// An executor with no database behind it: it counts the statements it is asked to run.
class NoDatabase final : public db::Executor {
 public:
  // The statement is counted before it fails, so a refused read still shows in the count. The
  // message is what a failed pass has to carry on.
  base::Result<db::ResultSet> query(std::string_view, const db::Args&) override {
    ++statements;
    return base::Fail("no database");
  }
  base::Result<std::uint64_t> exec(std::string_view, const db::Args&) override {
    ++statements;
    return base::Fail("no database");
  }
  int statements = 0;
};

TEST(ProbabilityPass, PerformanceAndMusicStudentsGetNothing) {
  // Exempt categories return before any control line is read: no statement at all.
  const svc::ProbabilityPass pass;
  for (const std::string category : {"表演类", "音乐类"}) {
    SCOPED_TRACE(category);
    auto student = FineArtsStudent();
    student.ProfessionalCategory = category;
    // The plan stays a fine arts one that would give 60 to the usual student, so the zeros below
    // come from the student's category alone.
    std::vector<SchoolMajorDTO> candidates{WorkedExample()};
    NoDatabase none;
    EXPECT_TRUE(pass.Run(none, candidates, student).ok());
    EXPECT_EQ(none.statements, 0);
    EXPECT_EQ(candidates[0].EnrollProbability, 0);
    EXPECT_EQ(candidates[0].StudentScore, 0);
    EXPECT_EQ(candidates[0].ProbabilityReason, "category_without_model");
  }
}

// Without this year's control lines no probability can be told: the pass fails (and with it
// the save) instead of leaving zeros that would read as "hard to enter".
TEST(ProbabilityPass, AControlLineReadThatFailsFailsThePass) {
  const svc::ProbabilityPass pass;
  std::vector<SchoolMajorDTO> candidates{WorkedExample()};
  NoDatabase none;
  const auto st = pass.Run(none, candidates, FineArtsStudent());
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "加载省控线失败: no database");
  // One statement means that the pass ends at the first failed read: it neither tries again nor
  // goes on to read anything else.
  EXPECT_EQ(none.statements, 1);
}

TEST(CalculationRows, MinimumScoreText) {
  struct Case {
    double chinese, english, cultural, professional;
    std::string text;
  };
  // A minimum of 0 or below adds no phrase, as the −1 case shows. 180.25 is exact in binary and
  // lies halfway between two one-decimal texts; the expected 180.2 is the even neighbour, where
  // rounding halves up would give 180.3.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, ""},
      {90, 0, 400, 0, "语文成绩不低于90.0分,文化成绩不低于400.0分"},
      {0, 60, 0, 0, "外语成绩不低于60.0分"},
      {-1, 0, 0, 180.25, "专业成绩不低于180.2分"},
      {100, 90.5, 420, 200,
       "语文成绩不低于100.0分,外语成绩不低于90.5分,文化成绩不低于420.0分,专业成绩不低于200.0分"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SchoolMajorDTO m;
    m.ChineseScoreLimitation = c.chinese;
    m.EnglishScoreLimitation = c.english;
    m.CulturalScoreLimitation = c.cultural;
    m.ProfessionalScoreLimitation = c.professional;
    EXPECT_EQ(svc::CalculationRowWriter::OtherScoreLimitationText(m), c.text);
  }
}

TEST(CalculationRows, RecordCarriesThePublicRuleAndTheStoredPrivateExpression) {
  auto m = WorkedExample();
  // The public rule and expression differ from the private ones, so a record that mixed up the two
  // pairs would fail.
  m.RulesEnrollProbability = "专过文排";
  m.ProbabilityOperator = "文*1+专*0";
  m.StudentScore = 228;
  m.PrivateStudentScore = 228;
  m.EnrollProbability = 60;
  m.State = "1";
  m.PlanNum = 12;
  const auto t = record::Time::FromUnixMillis(1700000000123);
  const auto r = svc::CalculationRowWriter::ToCalculationMajor(m, "score-1", t);
  EXPECT_EQ(r.ID, "");
  EXPECT_EQ(r.ScoreID, "score-1");
  EXPECT_EQ(r.RulesEnrollProbability, "专过文排");
  EXPECT_EQ(r.ProbabilityOperator, "文*1+专*0");
  EXPECT_EQ(r.PrivateRulesEnrollProbability, "文过专排");
  EXPECT_EQ(r.PrivateProbabilityOperator, "");  // the implied expression is not stored
  // The candidate's StudentScore goes to the column with Old in its name. StudentConvertedScore is
  // a separate column and stays 0 here.
  EXPECT_EQ(r.StudentOldConvertedScore, 228);
  EXPECT_EQ(r.PrivateStudentConvertedScore, 228);
  EXPECT_EQ(r.StudentConvertedScore, 0);
  EXPECT_EQ(r.EnrollProbability, 60);
  EXPECT_EQ(r.CreateTime, t);
  EXPECT_EQ(r.PlanNum, 12);
  EXPECT_EQ(r.State, "1");
}

}  // namespace
