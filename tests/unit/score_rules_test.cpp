// The engine's rule functions, with the values the admission rules are defined by.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "modules/engine/control_lines.hpp"
#include "modules/engine/score_rules.hpp"

namespace {

namespace svc = modules::engine;
using modules::engine::ZqHistoryMajorEnrollDTO;
using HistoryMap = std::map<std::string, ZqHistoryMajorEnrollDTO>;

// Checks the scoring rules against literal numbers, from converting a pair of scores through a
// text expression to control lines, historical differences, probabilities and the lookup of lines
// by batch. Year and Line build the rows that the history and control-line tests feed in; Year
// defaults to the expression that counts the professional score alone, the same one the history
// test asks for. Most tests walk a table of cases, and those on expressions show that a malformed
// term has to count as nothing without spoiling its neighbours.
ZqHistoryMajorEnrollDTO Year(std::string year, double admission, double control,
                             std::string op = "文*0+专*1", std::string enrollmentCode = "") {
  ZqHistoryMajorEnrollDTO d;
  d.Year = std::move(year);
  d.AdmissionLine = admission;
  d.ControlLine = control;
  d.ProbabilityOperator = std::move(op);
  d.EnrollmentCode = std::move(enrollmentCode);
  return d;
}

TEST(ScoreUtil, ConvertIntoScore) {
  struct Case {
    std::string op;
    double expected;
  };
  // Terms are added up: 文*0.5+专*0.5 gives 240 + 130 = 370. A term starting with 文 weighs the
  // cultural score and other names weigh the professional one, so 体*1 adds another 260 and makes
  // 1000. A term that is malformed, or whose weight is not a finite number, adds 0 and leaves the
  // rest alone. The result is rounded to four decimals: 480 * 0.0000123 = 0.005904 becomes 0.0059.
  const std::vector<Case> cases = {
      {"文*0+专*1", 260},
      {"文*1+专*0", 480},
      {"文化*1", 480},
      {"专*1", 260},
      {"文*0.5+专*0.5", 370},
      {"", 0},
      {"文* 1", 0},
      {"文*1*2", 0},
      {"文", 0},
      {"文*x+专*1", 260},
      {"文*0.33333333", 160},
      {"文*0.0000123", 0.0059},
      {"文*1+专*1+体*1", 1000},
      {"文*inf+专*1", 260},
      {"文*nan+专*1", 260},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    EXPECT_DOUBLE_EQ(svc::ConvertIntoScore(480, 260, c.op), c.expected);
  }
}

// The pass converts by the parsed expression, the explanation and the backtest by the text:
// every stored score depends on the two agreeing to the last bit, on malformed terms, signed
// zeros, overflows and NaN as much as on the usual expressions.
TEST(ScoreUtil, AParsedExpressionConvertsAndWeighsExactlyAsItsText) {
  // Repeated terms are here because floating-point sums depend on their order: 0.1 + 0.2 is not
  // exactly 0.3, so both paths have to add the terms in the same way.
  const std::vector<std::string> ops = {"文*0+专*1",
                                        "文*1+专*0",
                                        "文化*1",
                                        "专*1",
                                        "文*0.3+专*0.7",
                                        "文*0.33333333",
                                        "",
                                        "文* 1",
                                        "文*1*2",
                                        "文",
                                        "文*x+专*1",
                                        "文*inf+专*1",
                                        "文*nan+专*1",
                                        "文*1+专*1+体*1",
                                        "+",
                                        "文*1+",
                                        "*1",
                                        "文*",
                                        "文*-0+专*-0",
                                        "文*1+专*0+文*-1",
                                        "专业*0.6+文化*0.4",
                                        "文*1e308+专*1e308",
                                        "文*1e308+专*-1e308",
                                        "文*0.1+文*0.2+专*0.7"};
  // With weights of 1e308 a score of 480 overflows to infinity, and two infinities of opposite
  // sign add up to NaN, so these pairs reach the results that ordinary scores do not.
  const double values[][2] = {{480, 228},    {0, 0},         {-0.0, -0.0}, {430.5, 199.25},
                              {-3.25, 1e10}, {1e300, 1e300}, {0.1, 0.7}};
  // Comparing the bits tells -0.0 from 0.0, which == treats as equal, and lets a NaN match an
  // identical NaN, which == refuses.
  const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
  for (const auto& op : ops) {
    SCOPED_TRACE(op);
    const svc::ScoreExpression parsed(op);
    for (const auto& [cultural, professional] : values) {
      SCOPED_TRACE(std::to_string(cultural) + ", " + std::to_string(professional));
      EXPECT_EQ(bits(parsed.Convert(cultural, professional)),
                bits(svc::ConvertIntoScore(cultural, professional, op)));
    }
    // Weights are compared on their own too, since different splits can give the same total, as
    // they do for the pair 0 and 0.
    const auto weights = svc::WeightsOf(op);
    EXPECT_EQ(bits(parsed.Weights().cultural), bits(weights.cultural));
    EXPECT_EQ(bits(parsed.Weights().professional), bits(weights.professional));
  }
}

// Rounding to the nearest even digit would give 2 and -2 in the first two lines.
TEST(ScoreUtil, RoundHalvesAwayFromZero) {
  EXPECT_DOUBLE_EQ(svc::round(2.5, 0), 3);
  EXPECT_DOUBLE_EQ(svc::round(-2.5, 0), -3);
  EXPECT_DOUBLE_EQ(svc::round(1.23456, 4), 1.2346);
  EXPECT_DOUBLE_EQ(svc::round(-1.23454, 4), -1.2345);
}

// 文线专排 looks only at the cultural line, so 430 passes with a professional score of 0; 专过文排 looks
// only at the professional line. 文过专排 needs both, and an empty or unknown rule is no way around
// the lines: the empty one still fails at 480/199. A score equal to its line passes.
TEST(ScoreUtil, CrossingControlLine) {
  struct Case {
    std::string rule;
    double cultural, professional;
    bool passes;
  };
  // Lines: cultural 430, professional 200.
  const std::vector<Case> cases = {
      {"文线专排", 430, 0, true},        {"文线专排", 429, 300, false},
      {"专过文排", 0, 200, true},        {"专过文排", 750, 199, false},
      {"文过专排", 430, 200, true},      {"文过专排", 429, 228, false},
      {"文过专排", 480, 199, false},     {"", 480, 199, false},
      {"other", 480, 228, true},         {"文过专排主科", 480, 228, true},
      {"文过专排主科", 480, 199, false}, {"文过专排主科", 429, 228, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule + " " + std::to_string(c.cultural) + "/" + std::to_string(c.professional));
    EXPECT_EQ(svc::CrossingControlLine(c.rule, c.cultural, c.professional, 430, 200), c.passes);
  }
}

TEST(ScoreUtil, HistoryDifference) {
  struct Case {
    std::string name, majorType;
    HistoryMap history;
    double expected;
  };
  const std::string op = "文*0+专*1";
  // The result is the mean of admission minus control over the years that count: (40 + 30) / 2 =
  // 35. A skipped year also leaves the divisor, so the third case gives 40 and not 20. Sports rows
  // count even with the expression "x", which differs from the one asked for. For sports in 2024
  // the same gap of 90 - 80 counts as 75, 50 or 10, depending on EnrollmentCode.
  const std::vector<Case> cases = {
      {"empty", "美术类", {}, 0},
      {"two years, same expression",
       "美术类",
       {{"2025", Year("2025", 520, 480)}, {"2024", Year("2024", 500, 470)}},
       35},
      {"other expression skipped",
       "美术类",
       {{"2025", Year("2025", 520, 480)}, {"2024", Year("2024", 500, 470, "文*1+专*0")}},
       40},
      {"all other expressions", "美术类", {{"2025", Year("2025", 520, 480, "文*1+专*0")}}, 0},
      {"line 0 ignored",
       "美术类",
       {{"2025", Year("2025", 520, 0)}, {"2024", Year("2024", 500, 470)}},
       30},
      {"sports 2024, other code", "体育类", {{"2024", Year("2024", 90, 80, "x", "A")}}, 75},
      {"sports 2024, 文过专排", "体育类", {{"2024", Year("2024", 90, 80, "x", "文过专排")}}, 50},
      {"sports 2024, 专过文排", "体育类", {{"2024", Year("2024", 90, 80, "x", "专过文排")}}, 10},
      {"sports 2025 unchanged", "体育类", {{"2025", Year("2025", 90, 80, "x")}}, 10},
      {"sports 2023 skipped", "体育类", {{"2023", Year("2023", 90, 80)}}, 0},
      {"sports admission 0 ignored", "体育类", {{"2024", Year("2024", 0, 80)}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = svc::ComputeHistoryMajorEnrollScoreLineDifferenceWithRulesEnrollProbability(
        c.majorType, op, c.history);
    // The result is a map with this single entry; at() throws if the key is ever renamed.
    ASSERT_EQ(result.size(), 1u);
    EXPECT_DOUBLE_EQ(result.at("scoreDifference"), c.expected);
  }
}

TEST(ScoreUtil, CommonCheckEnrollProbabilityAndClamp) {
  struct Case {
    double now, hist, raw;
  };
  // With a positive history the value is now / hist * 75: 10 / 40 gives 18.75. When the history is
  // zero or negative there is nothing to divide by, and a positive difference counts 75 a point,
  // so 2 gives 150 and 5 gives 375. A difference of exactly 0 is a case of its own: 3 against a
  // positive history, 50 against none.
  const std::vector<Case> raw = {
      {10, 40, 18.75},  {0, 25, 3},   {0, 0, 50},      {2, 0, 150},   {-5, 0, 0},
      {-5, 20, -18.75}, {20, 20, 75}, {30, 20, 112.5}, {60, 20, 225}, {5, -10, 375},
  };
  for (const auto& c : raw) {
    SCOPED_TRACE(std::to_string(c.now) + " / " + std::to_string(c.hist));
    EXPECT_DOUBLE_EQ(svc::CommonCheckEnrollProbability(c.now, c.hist), c.raw);
  }
  // Monotonic: kept up to 95, 95 above it (a higher raw value never stores less).
  const std::vector<std::pair<double, double>> clamp = {
      {95, 95},    {95.01, 95}, {99.99, 95},    {100, 95}, {100.5, 95}, {150, 95},
      {150.5, 95}, {1e9, 95},   {94.99, 94.99}, {0, 0},    {-18.75, 0}, {18.75, 18.75}};
  // Negative raw values end at 0, so what comes out lies between 0 and 95.
  for (const auto& [p, expected] : clamp) {
    SCOPED_TRACE(p);
    EXPECT_DOUBLE_EQ(svc::CommonCheckEnrollProbabilityBeilv(p), expected);
  }
}

TEST(ScoreUtil, OtherScoreJudgeAndBatchPermission) {
  modules::engine::StudentScore student;
  student.EnglishScore = 89.5;
  student.CulturalScore = 400;
  modules::engine::SchoolMajorDTO major;
  major.EnglishScoreLimitation = 90;
  EXPECT_FALSE(svc::OtherScoreJudge(student, major));
  // A score equal to the limit passes; 89.5 against 90 did not.
  student.EnglishScore = 90;
  EXPECT_TRUE(svc::OtherScoreJudge(student, major));
  major.CulturalScoreLimitation = 400.5;
  EXPECT_FALSE(svc::OtherScoreJudge(student, major));
  // Clears the earlier limits, so that only the two set next could refuse the student.
  major = {};
  major.ChineseScoreLimitation = 120;  // not judged here
  major.ProfessionalScoreLimitation = 300;
  EXPECT_TRUE(svc::OtherScoreJudge(student, major));

  // The two names need not be equal, but an empty one on either side refuses.
  EXPECT_TRUE(svc::HasComputeEnrollProbabilityPermissions("本科", "本科A段"));
  EXPECT_FALSE(svc::HasComputeEnrollProbabilityPermissions("本科", ""));
  EXPECT_FALSE(svc::HasComputeEnrollProbabilityPermissions("", "本科"));
}

modules::admissions::ZqHistoryScoreControlLine Line(std::string batch, double cultural) {
  modules::admissions::ZqHistoryScoreControlLine l;
  l.Batch = std::move(batch);
  l.CulturalScore = cultural;
  return l;
}

TEST(ScoreUtil, ControlLinesByBatch) {
  EXPECT_TRUE(svc::MapByBatch({}).empty());
  // Returns -1 when there is no line, which keeps a missing line apart from one whose score is 0.
  const auto culturalOf = [](const svc::ControlLineMap& lines, std::string_view batch) {
    const auto* line = svc::FindLine(lines, batch);
    return line == nullptr ? -1.0 : line->CulturalScore;
  };

  auto lines = svc::MapByBatch({Line("本科A段", 400), Line("本科", 430)});
  // Two stored lines give three entries: the line of 本科A段 is entered a second time as 提前批, and
  // that copy carries the new name in Batch while the original keeps its own.
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_NE(svc::FindLine(lines, "提前批"), nullptr);
  EXPECT_EQ(svc::FindLine(lines, "提前批")->Batch, "提前批");
  EXPECT_EQ(culturalOf(lines, "提前批"), 400);
  EXPECT_EQ(svc::FindLine(lines, "本科A段")->Batch, "本科A段");
  EXPECT_EQ(culturalOf(lines, "本科"), 430);
  // A batch is the same batch with or without "批", on either side.
  EXPECT_EQ(culturalOf(lines, "本科批"), 430);
  EXPECT_EQ(culturalOf(lines, "提前"), 400);
  EXPECT_EQ(culturalOf(svc::MapByBatch({Line("本科批", 431)}), "本科"), 431);
  // A segment without a line of its own does not fall back to the 本科 line.
  EXPECT_EQ(culturalOf(lines, "本科B段"), -1);

  // A stored early-batch line read after the A-segment line is the one kept.
  lines = svc::MapByBatch({Line("本科A段", 400), Line("提前批", 380)});
  EXPECT_EQ(culturalOf(lines, "提前批"), 380);
  // In the reverse order the copy of the A-segment line replaces the stored early-batch line.
  // Whichever row is read last wins, so the order of the rows passed to MapByBatch matters.
  lines = svc::MapByBatch({Line("提前批", 380), Line("本科A段", 400)});
  EXPECT_EQ(culturalOf(lines, "提前批"), 400);
}

}  // namespace
