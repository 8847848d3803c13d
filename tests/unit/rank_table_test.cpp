// The score-to-rank table and the rank model on hand-made figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "modules/engine/rank_model.hpp"
#include "modules/engine/rank_table.hpp"

namespace {

using modules::engine::RankTable;

// 600: 3 students, 598: 5 (two scores apart), 597: 2, 590: 10.
RankTable Table() {
  return RankTable({{598, 5, 8}, {600, 3, 3}, {590, 10, 20}, {597, 2, 10}});
}

TEST(RankTable, RanksShareTheLastPlaceOfTheirScoreAndNeverRiseWithTheScore) {
  const RankTable table = Table();
  struct Case {
    double score;
    std::int64_t rank;
  } const cases[] = {
      {650, 1},  // above the top
      {600, 3},  // ties share the last place of their group
      {599, 4},  // between rows: behind the 3 above
      {598, 8},  {597.5, 9}, {597, 10},
      {590, 20}, {500, 21},  // below the bottom: behind the whole cohort
  };
  std::int64_t previous = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(table.RankOf(c.score), c.rank);
    EXPECT_GE(table.RankOf(c.score), previous);
    previous = table.RankOf(c.score);
  }
  EXPECT_EQ(table.cohort(), 20);
  EXPECT_EQ(RankTable({}).RankOf(600), 1);
}

// A table as a province publishes it, a row per point, given lowest first: every listed score
// ranks at its own cumulative and every score between two rows one behind the row above, at
// the top, the bottom and everywhere between (the look-up bisects the rows).
TEST(RankTable, RanksEveryScoreOfAFullTable) {
  constexpr int kTop = 750;
  std::vector<modules::engine::RankRow> rows;
  const auto countAt = [](int score) { return std::int64_t{1} + score % 7; };
  std::int64_t cumulative = 0;
  std::vector<std::int64_t> cumulativeAt(kTop + 1);
  for (int score = kTop; score >= 0; --score) {
    cumulative += countAt(score);
    cumulativeAt[score] = cumulative;
  }
  for (int score = 0; score <= kTop; ++score)
    rows.push_back({static_cast<double>(score), countAt(score), cumulativeAt[score]});
  const RankTable table(std::move(rows));
  EXPECT_EQ(table.RankOf(kTop + 0.5), 1);
  EXPECT_EQ(table.RankOf(-1), table.cohort() + 1);
  for (int score = 0; score <= kTop; ++score) {
    SCOPED_TRACE(score);
    EXPECT_EQ(table.RankOf(score), cumulativeAt[score]);
    if (score < kTop) {
      EXPECT_EQ(table.RankOf(score + 0.5), cumulativeAt[score + 1] + 1);
    }
  }
}

TEST(RankTable, TheScoreAtARankIsInterpolatedBetweenTheRowsAroundIt) {
  const RankTable table = Table();
  EXPECT_DOUBLE_EQ(*table.ScoreAtRank(1), 600);  // ahead of the top row
  EXPECT_DOUBLE_EQ(*table.ScoreAtRank(3), 600);
  EXPECT_DOUBLE_EQ(*table.ScoreAtRank(5.5), 599);   // halfway from 3 (600) to 8 (598)
  EXPECT_DOUBLE_EQ(*table.ScoreAtRank(15), 593.5);  // halfway from 10 (597) to 20 (590)
  EXPECT_DOUBLE_EQ(*table.ScoreAtRank(99), 590);    // past the bottom
  EXPECT_FALSE(RankTable({}).ScoreAtRank(1).has_value());
}

TEST(RankModel, IsTheNormalOfTheRankMarginAndFallsAsTheRankWorsens) {
  namespace e = modules::engine;
  const std::vector<double> lines{1000, 1200};  // mean 1100, sample spread 141.42
  const auto spread = e::SpreadOf(lines, 300);
  EXPECT_FALSE(spread.fallback);
  EXPECT_NEAR(spread.sigma, 141.421, 1e-3);
  EXPECT_NEAR(e::RankModelProbability(1100, lines, spread.sigma), 50, 1e-9);
  EXPECT_NEAR(e::RankModelProbability(1100 - 141.421356, lines, spread.sigma), 84.1345, 1e-3);
  EXPECT_DOUBLE_EQ(e::RankModelProbability(1, lines, spread.sigma), 95);  // held at the cap
  double previous = 100;
  for (double rank = 500; rank <= 2000; rank += 50) {
    const double p = e::RankModelProbability(rank, lines, spread.sigma);
    EXPECT_LE(p, previous) << rank;
    previous = p;
  }
  // One year: the fallback; a spread below the floor is raised to it.
  EXPECT_TRUE(e::SpreadOf({1000}, 300).fallback);
  EXPECT_DOUBLE_EQ(e::SpreadOf({1000}, 300).sigma, 300);
  EXPECT_DOUBLE_EQ(e::SpreadOf({10000, 10001}, 0).sigma, 500.025);  // 5% of the mean rank
  EXPECT_DOUBLE_EQ(e::RankModelProbability(100, {}, 50), 0);

  // The province-wide spread: the median of the majors with two years or more.
  EXPECT_DOUBLE_EQ(e::ProvinceDefaultSigma({{1000}, {1000, 1200}}),
                   e::SpreadOf({1000, 1200}, 0).sigma);
  EXPECT_DOUBLE_EQ(e::ProvinceDefaultSigma({{1000, 1100}, {1000, 1200}, {2000, 2400}, {5}}),
                   e::SpreadOf({1000, 1200}, 0).sigma);
  EXPECT_DOUBLE_EQ(e::ProvinceDefaultSigma({{1000}}), 0);
}

}  // namespace
