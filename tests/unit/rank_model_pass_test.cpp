// The rank model inside the probability pass: which candidates it judges, and what it gives on
// hand-made rank tables served by an executor that holds them in memory.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "db/database.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/engine/composite_score.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/rank_kind.hpp"

namespace {

namespace e = modules::engine;
using e::RankRow;
using e::SchoolMajorDTO;
using e::StudentScore;

// Rank tables by (year, kind), answered to the rank-table statement; every statement counted.
class RankTables final : public db::Executor {
 public:
  // Rows run from the highest score down, and cumulative counts everyone at or above the score.
  // The last row's cumulative is therefore the size of the cohort.
  std::map<std::pair<std::string, std::string>, std::vector<RankRow>> tables;
  // Requests are kept in the order they came, including those for tables that do not exist, so a
  // test can check what was read and what was not.
  std::vector<std::pair<std::string, std::string>> asked;
  bool available = true;

  // The statement text is ignored and the table is found from the arguments alone: province, year,
  // subject, category and kind, in that order. Reordering them in the statement's caller breaks
  // this executor.
  base::Result<db::ResultSet> query(std::string_view, const db::Args& args) override {
    // at() throws when an argument is missing and std::get when it is not a string, so the year
    // must be passed as text too.
    const auto text = [&](std::size_t i) { return std::get<std::string>(args.at(i).raw()); };
    EXPECT_EQ(text(0), "北京");
    EXPECT_EQ(text(2), "文科");
    EXPECT_EQ(text(3), "美术类");
    asked.emplace_back(text(1), text(4));
    db::ResultSet rs;
    rs.columns = {"score", "count", "cumulative"};
    if (const auto it = tables.find(asked.back()); it != tables.end())
      for (const auto& r : it->second)
        rs.rows.push_back(
            {std::to_string(r.score), std::to_string(r.count), std::to_string(r.cumulative)});
    return rs;
  }
  base::Result<std::uint64_t> exec(std::string_view, const db::Args&) override {
    return base::Fail("no writes");
  }
  // The rank tables are usable only if this column is reported. With available set to false no
  // table is asked for, which stands for a database without them.
  [[nodiscard]] bool hasColumn(std::string_view table, std::string_view column) const override {
    return available && table == "zq_score_rank" && column == "cumulative";
  }
};

e::ZqHistoryMajorEnrollDTO History(std::string year, double admission, std::string op) {
  e::ZqHistoryMajorEnrollDTO d;
  d.Year = std::move(year);
  d.AdmissionLine = admission;
  d.ControlLine = 430;
  d.ProbabilityOperator = std::move(op);
  return d;
}

// The professional score of 228 is over the line of 200, so under 专过文排 the cultural score is left
// to decide the result.
StudentScore Student(double cultural = 500) {
  StudentScore s;
  s.ProfessionalCategory = "美术类";
  s.CognitioPolyclinic = "文科";
  s.Province = "北京";
  s.CulturalScore = cultural;
  s.ProfessionalScore = 228;
  s.EnglishScore = 100;
  return s;
}

// Ranked by the cultural score: lines of 510 (2025) and 520 (2024) over a control line of 430.
SchoolMajorDTO CulturalPlan() {
  SchoolMajorDTO m;
  m.SchoolCode = "1001";
  m.MajorName = "绘画";
  m.MajorType = "美术类";
  m.Batch = "本科";
  // The rule alone would imply this expression. It is also written out so that a case can replace
  // it or clear it.
  m.PrivateRulesEnrollProbability = "专过文排";
  m.PrivateProbabilityOperator = "文*1+专*0";
  m.HistoryMajorEnrollMap = {{"2025", History("2025", 510, "文*1+专*0")},
                             {"2024", History("2024", 520, "文*1+专*0")}};
  return m;
}

// The lambda is called at once, which lets the map be const although the line is filled field by
// field.
const e::ControlLineMap kLines = [] {
  modules::admissions::ZqHistoryScoreControlLine l;
  l.Batch = "本科";
  l.CulturalScore = 430;
  l.SpecialScore = 200;
  return e::ControlLineMap{{"本科", l}};
}();

// This season: 500 stands at rank 1000 (500 at 520 above it). 2025's line 510 stood at 1000,
// 2024's line 520 at 1200: a mean of 1100 and a sample spread of 100·√2.
RankTables CulturalTables() {
  RankTables t;
  t.tables[{"2026", "cultural"}] = {{520, 500, 500}, {500, 500, 1000}, {480, 1000, 2000}};
  t.tables[{"2025", "cultural"}] = {{530, 400, 400}, {510, 600, 1000}, {490, 1000, 2000}};
  t.tables[{"2024", "cultural"}] = {{540, 500, 500}, {520, 700, 1200}, {495, 800, 2000}};
  return t;
}

// The pass as a save runs it, over the tables given.
std::vector<SchoolMajorDTO> Pass(RankTables& tables, std::vector<SchoolMajorDTO> candidates,
                                 const StudentScore& student) {
  // The tables must be read before judging, since the candidates in this call decide which kinds
  // are asked for and what the default spread is. A failed read is reported, and the candidates
  // come back unjudged.
  auto ranks = e::ProbabilityPass().ReadRanks(tables, candidates, student);
  EXPECT_TRUE(ranks.ok());
  if (ranks) e::SetEnrollProbabilities(kLines, *ranks, candidates, student);
  return candidates;
}

// The weights of each score are added up before the choice: 文*1 and 文*-1 cancel to 0, so nothing
// is left to rank by. A plan's own expression goes before the composite, and a single weight of
// any positive size, such as 专*2, keeps the order of that score.
TEST(RankModelChoice, APlanIsRankedByTheCompositeOrByOneScoreAlone) {
  const struct {
    const char* op;
    bool composite;
    std::string_view kind;
  } cases[] = {
      {"", true, "composite"},
      {"", false, ""},
      {"文*1+专*0", false, "cultural"},
      {"文化*1", true, "cultural"},
      {"文*0+专*1", false, "professional"},
      {"专*2", false, "professional"},
      {"文*0.5+专*0.5", true, ""},
      {"文*0+专*0", false, ""},
      {"文*1+专*0+文*-1", false, ""},
      {"not an expression", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.op) + (c.composite ? " with a composite" : ""));
    EXPECT_EQ(e::RankKindOf(c.op, c.composite), c.kind);
  }
}

// Each candidate against the same tables: the rank model only where its kind's season table
// and a counted year's table exist; no model where nothing is assessed.
TEST(RankModelChoice, TheRankModelOnlyWhereTheTablesPlaceTheStudentAndAPastLine) {
  struct Case {
    std::string name;
    std::function<void(SchoolMajorDTO&, StudentScore&, RankTables&)> change;
    std::string model;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"ranked by the cultural score", [](auto&, auto&, auto&) {}, "rank", ""},
      {"a mixed expression keeps the line model",
       [](SchoolMajorDTO& m, auto&, auto&) {
         // The years are changed along with the plan. Otherwise none would count, and the case
         // would end at no_history and not at the line model.
         m.PrivateProbabilityOperator = "文*0.5+专*0.5";
         for (auto& [year, h] : m.HistoryMajorEnrollMap) h.ProbabilityOperator = "文*0.5+专*0.5";
       },
       "line", ""},
      {"no table of this season",
       [](auto&, auto&, RankTables& t) {
         t.tables.erase({"2026", "cultural"});
       },
       "line", ""},
      {"no table of a counted year",
       [](auto&, auto&, RankTables& t) {
         // Both years have to go. With one table left the rank model would still judge the plan by
         // that year.
         t.tables.erase({"2025", "cultural"});
         t.tables.erase({"2024", "cultural"});
       },
       "line", ""},
      {"the years with a table were published under another expression: no history",
       [](SchoolMajorDTO& m, auto&, auto&) {
         // The tables are all present here. The years fail earlier, because their expression is
         // not the plan's 文*1+专*0, so neither model has anything to work with.
         for (auto& [year, h] : m.HistoryMajorEnrollMap) h.ProbabilityOperator = "文*0+专*1";
       },
       "", "no_history"},
      {"ranked by the professional score, which has no table",
       [](SchoolMajorDTO& m, auto&, auto&) {
         // With its expression cleared the plan is ranked by the professional score through its
         // rule. Only cultural tables exist, so it falls to the line model, with years that match
         // the new expression.
         m.PrivateRulesEnrollProbability = "文过专排";
         m.PrivateProbabilityOperator.clear();
         for (auto& [year, h] : m.HistoryMajorEnrollMap) h.ProbabilityOperator = "文*0+专*1";
       },
       "line", ""},
      {"below the control line: 0, still judged by the rank model",
       [](auto&, StudentScore& s, auto&) { s.ProfessionalScore = 150; }, "rank", ""},
      {"no expression and no composite: the fixed value, no model",
       [](SchoolMajorDTO& m, auto&, auto&) {
         // Unlike 文过专排 and 专过文排, this rule implies no expression, and the student has no composite
         // to rank by either.
         m.PrivateRulesEnrollProbability = "文线专排";
         m.PrivateProbabilityOperator.clear();
       },
       "", "fixed_value"},
      {"no rule", [](SchoolMajorDTO& m, auto&, auto&) { m.PrivateRulesEnrollProbability.clear(); },
       "", "no_rule"},
      {"no zq_score_rank at all", [](auto&, auto&, RankTables& t) { t.available = false; }, "line",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto major = CulturalPlan();
    auto student = Student();
    auto tables = CulturalTables();
    c.change(major, student, tables);
    // front() refers into a temporary vector, so the judged candidate is copied out before that
    // vector is gone.
    const auto judged = Pass(tables, {major}, student).front();
    EXPECT_EQ(judged.ProbabilityModel, c.model);
    EXPECT_EQ(judged.ProbabilityReason, c.reason);
    if (c.model == "rank") continue;
    // Every other candidate gets exactly what the line model alone gives it.
    std::vector<SchoolMajorDTO> lineOnly{major};
    // The overload without ranks knows only the line model. It starts from the same unjudged
    // major, so the figures must be equal exactly.
    e::SetEnrollProbabilities(kLines, lineOnly, student);
    EXPECT_EQ(judged.EnrollProbability, lineOnly.front().EnrollProbability);
    EXPECT_EQ(judged.StudentScore, lineOnly.front().StudentScore);
  }
}

// Φ((1100 − 1000) ÷ 141.42…) = Φ(0.7071…) = 0.76025; the line model would give 70 ÷ 85 × 75.
TEST(RankModelPass, EqualsTheFormulaOnAHandMadeTable) {
  auto tables = CulturalTables();
  auto major = CulturalPlan();
  // Reading works on a copy of major. The candidate itself changes only in the explanation below,
  // which writes the probability and the score into it.
  const auto ranks = e::ProbabilityPass().ReadRanks(tables, {major}, Student());
  ASSERT_TRUE(ranks.ok());
  const auto trace = e::ExplainEnrollProbability(kLines, *ranks, major, Student());
  EXPECT_NEAR(major.EnrollProbability, 76.0249938907, 1e-9);
  EXPECT_EQ(major.StudentScore, 500);
  EXPECT_EQ(trace.Model, "rank");
  ASSERT_TRUE(trace.Rank.has_value());
  const auto& rank = *trace.Rank;
  EXPECT_EQ(rank.ScoreKind, "cultural");
  EXPECT_EQ(rank.Province, "北京");
  EXPECT_EQ(rank.SeasonYear, "2026");
  EXPECT_EQ(rank.StudentRank, 1000);
  EXPECT_EQ(rank.Cohort, 2000);
  ASSERT_EQ(rank.Years.size(), 2u);
  EXPECT_EQ(rank.Years[0].Year, "2024");
  EXPECT_EQ(rank.Years[0].LineRank, 1200);
  EXPECT_EQ(rank.Years[1].LineRank, 1000);
  EXPECT_DOUBLE_EQ(rank.MeanLineRank, 1100);
  EXPECT_NEAR(rank.Sigma, 141.4213562373, 1e-9);
  EXPECT_FALSE(rank.SigmaFallback);
  EXPECT_NEAR(rank.Z, 0.7071067812, 1e-9);
  // The raw figure equals the final one here because 76.02 is below the upper limit of 95.
  EXPECT_NEAR(rank.RawProbability, 76.0249938907, 1e-9);

  // A counted year without its table is skipped and named.
  tables.tables.erase({"2024", "cultural"});
  // A fresh plan is needed, as the first one already carries the results of its explanation.
  auto oneYear = CulturalPlan();
  const auto fewer = e::ProbabilityPass().ReadRanks(tables, {oneYear}, Student());
  ASSERT_TRUE(fewer.ok());
  const auto skipped = e::ExplainEnrollProbability(kLines, *fewer, oneYear, Student());
  ASSERT_TRUE(skipped.Rank.has_value());
  EXPECT_EQ(skipped.Rank->YearsWithoutTable, std::vector<std::string>{"2024"});
  EXPECT_TRUE(skipped.Rank->SigmaFallback);
  // Alone in its pass there is no default: the floor, max(20, 5% of 1000) = 50. Φ(0) = 0.5.
  EXPECT_DOUBLE_EQ(skipped.Rank->Sigma, 50);
  // Only 2025 is left, with its line at rank 1000. The student stands at 1000 as well, so the
  // distance is 0 and the spread does not matter.
  EXPECT_DOUBLE_EQ(oneYear.EnrollProbability, 50);
}

TEST(RankModelPass, NeverFallsAsTheStudentsRankImproves) {
  // The starting values are the extremes, rank 0 and probability 100, so the first round passes
  // whatever it gives and later rounds compare with the one before.
  double previousRank = 0;
  double previous = 100;
  // The score goes down from above the whole season table to below its last row, 480. It stays
  // over the control line of 430, so the rank model has a result at every step. Steps of 2.5 are
  // exact in a double, so the loop does end on 440.
  for (double cultural = 540; cultural >= 440; cultural -= 2.5) {
    auto tables = CulturalTables();
    const auto student = Student(cultural);
    const auto ranks = e::ProbabilityPass().ReadRanks(tables, {CulturalPlan()}, student);
    ASSERT_TRUE(ranks.ok());
    auto major = CulturalPlan();
    const auto trace = e::ExplainEnrollProbability(kLines, *ranks, major, student);
    ASSERT_TRUE(trace.Rank.has_value()) << cultural;
    const auto rank = static_cast<double>(trace.Rank->StudentRank);
    // Equality is allowed because neighbouring scores may share a rank, for instance once the
    // student is behind the last row.
    EXPECT_GE(rank, previousRank) << cultural;
    EXPECT_LE(major.EnrollProbability, previous) << cultural;
    previousRank = rank;
    previous = major.EnrollProbability;
  }
  EXPECT_LT(previous, 5);  // 440 stands behind the whole cohort
}

// A major with one year of line ranks takes the median spread of the pass's majors with two:
// 141.42 (1000, 1200), 282.84 (2000, 2400) and 20 (the floor of 100, 110). By the composite here:
// 480/228 under 0.5/0.5 and a professional full mark of 300 make 525, at rank 200.
TEST(RankModelPass, OneYearTakesTheProvinceDefaultSpread) {
  modules::admissions::ZqProvinceRule rule;
  rule.CultureWeight = 0.5;
  rule.ProfessionalWeight = 0.5;
  rule.ProfessionalFull = 300;
  auto student = Student(480);
  e::SetComposite(student, e::FormulaOf(rule));
  // The season table below has a row at exactly 525. With any other composite the rank of 200 and
  // what follows from it would not hold, so the test stops here.
  ASSERT_EQ(student.CompositeScore, 525);
  RankTables tables;
  tables.tables[{"2026", "composite"}] = {{530, 100, 100}, {525, 100, 200}, {400, 1800, 2000}};
  // 2025: the lines 560 → 100, 550 → 1000, 540 → 2000; 2024: 560 → 110, 550 → 1200, 540 → 2400.
  tables.tables[{"2025", "composite"}] = {{560, 100, 100}, {550, 900, 1000}, {540, 1000, 2000}};
  tables.tables[{"2024", "composite"}] = {{560, 110, 110}, {550, 1090, 1200}, {540, 1200, 2400}};
  // The years are published without an expression because this plan is ranked by the composite. A
  // year with an expression would not count for it.
  const auto plan = [](std::string code, std::map<std::string, double> lines) {
    SchoolMajorDTO m = CulturalPlan();
    m.SchoolCode = std::move(code);
    m.PrivateRulesEnrollProbability = "综合分";
    m.PrivateProbabilityOperator.clear();
    m.HistoryMajorEnrollMap.clear();
    for (const auto& [year, line] : lines) m.HistoryMajorEnrollMap[year] = History(year, line, "");
    return m;
  };
  // A stands at 1000 and 1200, B at 2000 and 2400, C at 100 and 110. C's own spread is about 7.07
  // and is raised to 20. The median of 20, 141.42 and 282.84 is A's. The last major has one year
  // and so adds no spread of its own.
  std::vector<SchoolMajorDTO> candidates = {
      plan("A", {{"2025", 550}, {"2024", 550}}), plan("B", {{"2025", 540}, {"2024", 540}}),
      plan("C", {{"2025", 560}, {"2024", 560}}), plan("single", {{"2025", 550}})};
  const auto ranks = e::ProbabilityPass().ReadRanks(tables, candidates, student);
  ASSERT_TRUE(ranks.ok());
  EXPECT_NEAR(ranks->provinceDefaultSigma, 141.4213562373, 1e-9);
  // The explanation gets a copy, so the candidate in the vector is still unjudged when the whole
  // pass runs over it below. It needs the ranks read for all four majors: read alone, this one
  // would get the floor, 5% of 1000 = 50.
  auto single = candidates.back();
  const auto trace = e::ExplainEnrollProbability(kLines, *ranks, single, student);
  ASSERT_TRUE(trace.Rank.has_value());
  EXPECT_EQ(trace.Rank->ScoreKind, "composite");
  EXPECT_EQ(trace.Rank->StudentRank, 200);
  EXPECT_TRUE(trace.Rank->SigmaFallback);
  EXPECT_NEAR(trace.Rank->Sigma, 141.4213562373, 1e-9);
  // Φ((1000 − 200) ÷ 141.42) = Φ(5.657) rounds to 1, held at 95.
  EXPECT_DOUBLE_EQ(single.EnrollProbability, 95);
  // The whole pass gives the single-year major the same figure as its explanation.
  e::SetEnrollProbabilities(kLines, *ranks, candidates, student);
  EXPECT_DOUBLE_EQ(candidates.back().EnrollProbability, 95);
  EXPECT_EQ(candidates.back().ProbabilityModel, "rank");
}

// The pass reads this season's table of each kind its candidates rank by, and a kind's history
// only when its season table exists; without zq_score_rank, nothing.
TEST(RankModelPass, ReadsOnlyTheTablesItNeeds) {
  // This plan asks for a kind that has no season table, and the mixed one for no kind at all, so
  // between them they should cause a single read.
  auto professional = CulturalPlan();
  professional.PrivateProbabilityOperator = "文*0+专*1";
  auto mixed = CulturalPlan();
  mixed.PrivateProbabilityOperator = "文*0.5+专*0.5";
  const std::vector<SchoolMajorDTO> candidates = {CulturalPlan(), professional, mixed};

  auto tables = CulturalTables();
  ASSERT_TRUE(e::ProbabilityPass().ReadRanks(tables, candidates, Student()).ok());
  using Asked = std::vector<std::pair<std::string, std::string>>;
  // The order matters in this comparison: a kind's season table is read first, and its past years
  // follow only if that gave rows. The professional kind therefore stops after 2026.
  EXPECT_EQ(tables.asked, (Asked{{"2026", "cultural"},
                                 {"2025", "cultural"},
                                 {"2024", "cultural"},
                                 {"2026", "professional"}}));

  // The earlier requests must be cleared, or the check for no reads would see those four. The
  // missing column is no error: the read succeeds with no kinds, and judging goes on by the line
  // model.
  tables.available = false;
  tables.asked.clear();
  const auto none = e::ProbabilityPass().ReadRanks(tables, candidates, Student());
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->kinds.empty());
  EXPECT_TRUE(tables.asked.empty());
}

}  // namespace
