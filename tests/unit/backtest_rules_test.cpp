// The backtest's rules that need no database: which rank table a plan is read in, how a year's
// rows become majors with their past lines, and which stored rate a row of a band is answered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modules/admissions/zq_model_calibration.hpp"
#include "modules/recommend/backtest.hpp"
#include "modules/recommend/observed_rate.hpp"

namespace {

namespace rec = modules::recommend;

TEST(BacktestRules, APlanIsReadInTheTableOfTheScoreItsExpressionWeighs) {
  const struct {
    const char* op;
    const char* kind;
  } cases[] = {
      {"", "composite"},           {"文*1+专*0", "cultural"},
      {"文*0.8+专*0", "cultural"}, {"文*0+专*1", "professional"},
      {"专*1", "professional"},    {"文*0.5+专*0.5", ""},
      {"文*0+专*0", ""},           {"文化", ""},  // no term the engine can read
  };
  for (const auto& c : cases) EXPECT_EQ(rec::ScoreKindOf(c.op), c.kind) << c.op;
}

rec::BacktestLine Line(const std::string& major, const std::string& year, double admission,
                       const std::string& category = "文科", const std::string& rule = "专过文排") {
  rec::BacktestLine line;
  line.SchoolCode = "1001";
  line.MajorName = major;
  line.Batch = "本科";
  line.Year = year;
  line.Category = category;
  line.MajorType = "美术类";
  line.RulesEnrollProbability = rule;
  line.ProbabilityOperator = "文*1+专*0";
  line.AdmissionLine = admission;
  return line;
}

TEST(BacktestRules, TheYearsRowsBecomeMajorsWithTheLinesOfTheYearsBefore) {
  const std::vector<rec::BacktestLine> rows = {
      Line("绘画", "2025", 500),
      Line("绘画", "2024", 480),
      Line("绘画", "2024", 485),              // the same major and year read later: it stands
      Line("绘画", "2023", 470, "理科"),      // another track: another major
      Line("绘画", "2026", 510),              // after the replayed year: never read
      Line("雕塑", "2024", 490),              // no line in 2025: not replayed
      Line("书法", "2025", 495, "文科", ""),  // no rule to replay
  };
  const auto majors = rec::MajorsOf(rows, "2025");
  ASSERT_EQ(majors.size(), 1u);
  EXPECT_EQ(majors[0].Line.MajorName, "绘画");
  EXPECT_EQ(majors[0].Line.AdmissionLine, 500);
  ASSERT_EQ(majors[0].Prior.size(), 1u);
  EXPECT_EQ(majors[0].Prior.at("2024").AdmissionLine, 485);

  const auto tables = rec::TablesNeeded(majors);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0], (rec::RankTableId{"2024", "文科", "美术类", "cultural"}));
  EXPECT_EQ(tables[1], (rec::RankTableId{"2025", "文科", "美术类", "cultural"}));
}

modules::admissions::ZqModelCalibration Stored(const std::string& year, const std::string& model,
                                               const std::string& band, double rate,
                                               std::int64_t count) {
  modules::admissions::ZqModelCalibration row;
  row.Year = year;
  row.Model = model;
  row.Band = band;
  row.ObservedRate = rate;
  row.Count = count;
  return row;
}

TEST(ObservedRates, ARowGetsTheNewestYearOfItsModelAndBand) {
  const rec::ObservedRates rates({
      Stored("2024", "line", "较稳妥", 0.70, 50),
      Stored("2025", "line", "较稳妥", 0.825, 120),
      Stored("2023", "line", "较稳妥", 0.60, 30),
      Stored("2026", "rank", "较稳妥", 0.9, 40),
      Stored("2025", "line", "可保底", 0.994, 300),
  });
  const auto stable = rates.Find("line", "较稳妥");
  ASSERT_TRUE(stable.has_value());
  EXPECT_EQ(stable->Year, "2025");
  EXPECT_EQ(rec::ObservedNote(*stable), "过去回测中，该档位的预测有 83% 被录取（120 个样本）");
  EXPECT_EQ(rates.Find("", "较稳妥")->Year, "2025") << "no model named: the line model";
  EXPECT_EQ(rates.Find("rank", "较稳妥")->Rate, 0.9);
  EXPECT_EQ(rec::ObservedNote(*rates.Find("line", "可保底")),
            "过去回测中，该档位的预测有 99% 被录取（300 个样本）");
  EXPECT_FALSE(rates.Find("rank", "可保底").has_value());
  EXPECT_FALSE(rates.Find("line", "难录取").has_value());

  // A row without a band (no assessment) gets none, and a row loses what it had before.
  struct Row {
    std::string Band;
    std::optional<double> ObservedRate;
    std::string ObservedNote;
  };
  Row known{"较稳妥", std::nullopt, ""};
  rec::SetObserved(known, rates, rec::kLineModel);
  EXPECT_EQ(known.ObservedRate, 0.825);
  Row unknown{"", 0.5, "old"};
  rec::SetObserved(unknown, rates, rec::kLineModel);
  EXPECT_FALSE(unknown.ObservedRate.has_value());
  EXPECT_TRUE(unknown.ObservedNote.empty());
}

}  // namespace
