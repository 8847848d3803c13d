// artadvisor-admin backtest through the built binary: on a province made by hand it prints each
// model's Brier score, bands and line rank error and stores the bands, replacing them on a second
// run; it refuses a year or province without lines (exit 1), bad arguments (exit 2, the usage)
// and, on a database without zq_model_calibration, names the upgrade that adds it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/recommend/model_calibration_mapper.hpp"
#include "support/admin_tool.hpp"
#include "support/documented_database.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::RunAdmin;
using test_support::ShellQuoted;
using test_support::ToolRun;

namespace fs = std::filesystem;
using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqScoreRank;
using test_support::ServiceProcess;

// Provinces on (the replayed province is not the home one) and the engine's two history years.
const test_support::ServiceOptions kProvincesOn{
    .overrides = {{"season.home_province", "北京"},
                  {"season.history_years", "[\"2025\", \"2024\"]"}}};

// Gives each test a province name of its own in the shared test database, so the counts it expects
// are not disturbed by other rows and cleaning up can go by province alone.
class BacktestE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    db_ = std::move(opened).value();
    // The skip returns from SetUp before a province is chosen; the test body then does not run,
    // but TearDown still does.
    if (!modules::recommend::ModelCalibrationMapper::Available(*db_) ||
        !modules::engine::RankTableMapper::Available(*db_) ||
        !db_->hasColumn(ZqHistoryMajorEnroll::TableName(), "exam_province"))
      GTEST_SKIP() << "the test database has no rank or calibration table (documented tables only)";
    run_ = common::NewUUID().substr(0, 8);
    province_ = "命令回测省" + run_;
    // Set before any row is written, so TearDown also clears up after a Seed that stopped halfway.
    seeded_ = true;
  }

  void TearDown() override {
    // Still false when opening the database failed or the test was skipped; in the first case db_
    // is null and must not be used.
    if (!seeded_) return;
    (void)db_->exec("DELETE FROM zq_score_rank WHERE exam_province = ?", {province_});
    (void)db_->exec("DELETE FROM zq_model_calibration WHERE exam_province = ?", {province_});
    (void)db_->exec("DELETE FROM zq_history_major_enroll WHERE exam_province = ?", {province_});
  }

  // Cultural tables of 2093 (top 600), 2092 (590) and 2091 (595), ten students a score; 绘画's
  // lines 501, 485 and 502 over control lines 460, 440 and 447.
  void Seed() {
    // The tops differ so that one score has another rank each year: 501 is the 100th score of 2093
    // (rank 1000), while 485 is the 106th of 2092 (1060) and 502 the 94th of 2091 (940).
    for (const auto& [year, top] :
         {std::pair{"2093", 600}, std::pair{"2092", 590}, std::pair{"2091", 595}}) {
      std::vector<ZqScoreRank> rows;
      for (int i = 0; i < 300; ++i) {
        ZqScoreRank r;
        r.ID = common::NewUUID();
        r.ExamProvince = province_;
        r.Year = year;
        r.Category = "文科";
        r.MajorType = "美术类";
        r.ScoreKind = "cultural";
        r.Score = top - i;
        r.Count = 10;
        // Students at this score or above: 10 at the top score, 3000 at the last of the 300.
        r.Cumulative = 10 * (i + 1);
        rows.push_back(std::move(r));
      }
      ASSERT_TRUE(db::InsertBatches(*db_, ZqScoreRank::TableName(), rows, 500).ok());
    }
    // The numbers make the two models disagree. The margins over the control line in 2092 and 2091
    // are 45 and 55, on average 50, which puts 2093 at 460 + 50 = 510, rank 910 against the real
    // 1000. The ranks 1060 and 940 average exactly 1000. Hence the rank errors of 90.0 and 0.0
    // expected below.
    for (const auto& [year, admission, control] :
         {std::tuple{"2093", 501.0, 460.0}, std::tuple{"2092", 485.0, 440.0},
          std::tuple{"2091", 502.0, 447.0}}) {
      ZqHistoryMajorEnroll h;
      h.ID = common::NewUUID();
      // School code and major name stay the same over the three years, so the rows form the
      // history of a single major.
      h.SchoolCode = "C" + run_;
      h.MajorName = "绘画";
      h.MajorType = "美术类";
      h.Category = "文科";
      h.Batch = "本科";
      h.Year = year;
      h.AdmissionLine = admission;
      h.ControlLine = control;
      // With 文 weighted 1 and 专 weighted 0, the admission line is on the same scale as the
      // cultural score table and can be looked up there directly.
      h.ProbabilityOperator = "文*1+专*0";
      h.RulesEnrollProbability = "专过文排";
      h.ExamProvince = province_;
      ASSERT_TRUE(db::Insert(*db_, ZqHistoryMajorEnroll::TableName(), h).ok());
    }
  }

  std::unique_ptr<db::Database> db_;
  std::string run_;
  std::string province_;
  bool seeded_ = false;
};

// The first run covers both models and stores 4 bands for line and 3 for rank, 7 in all. The
// second asks for rank alone, so it may replace only those 3 and must leave the line rows as they
// were.
TEST_F(BacktestE2E, PrintsEachModelsBandsAndReplacesTheStoredOnesOnASecondRun) {
  Seed();
  // The replay learns from the two years before the one asked for, 2092 and 2091, although the
  // configured history years are 2025 and 2024.
  ServiceProcess service(kProvincesOn);
  const auto first =
      RunAdmin(service, "backtest --province " + ShellQuoted(province_) + " --year 2093");
  ASSERT_EQ(first.status, 0) << first;
  // Each text is searched for in the whole output, so their order is not checked. The line model's
  // band means follow from the nine probabilities below: 较稳妥 is (91.5 + 76.5) / 2 = 84.0 and 难录取
  // is (46.5 + 24 + 0 + 0) / 4 = 17.6. The dashes for 可冲击 can only come from the rank model, as
  // the line model has a student there. The run time varies, so only its label is matched.
  for (const std::string& line :
       {"backtest of " + province_ +
            " 2093: 1 majors with a line, 1 replayed, 9 students (9 ranks around each line); "
            "learnt from 2092, 2091\n",
        std::string("not replayed: none\n"),
        std::string("model line: 1 majors, 9 students; 0 majors skipped (none)\n"),
        // 95, 95 | 91.5, 76.5 | 61.5 | 46.5, 24, 0, 0; the first five admitted: the squared
        // misses .05² + .05² + .085² + .235² + .385² + .465² + .24² make 0.4895, over 9.
        std::string("  Brier score 0.0544\n"),
        std::string("  难录取      17.6%      0.0%         4\n"),
        std::string("  可冲击      61.5%    100.0%         1\n"),
        std::string("  较稳妥      84.0%    100.0%         2\n"),
        std::string("  可保底      95.0%    100.0%         2\n"),
        std::string("  line rank mean absolute error 90.0 (1 majors)\n"),
        std::string("  band    predicted  admitted  students\n"),
        std::string("model rank: 1 majors, 9 students; 0 majors skipped (none)\n"),
        std::string("  可冲击          -         -         0\n"),
        std::string("  line rank mean absolute error 0.0 (1 majors)\n"),
        "stored 7 rows in zq_model_calibration, replacing 0 of " + province_ + " 2093\n",
        std::string("run time ")})
    EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first;

  const auto second = RunAdmin(
      service, "backtest --province " + ShellQuoted(province_) + " --year 2093 --model rank");
  ASSERT_EQ(second.status, 0) << second;
  EXPECT_EQ(second.out.find("model line"), std::string::npos) << second;
  EXPECT_NE(second.out.find("stored 3 rows in zq_model_calibration, replacing 3 of " + province_),
            std::string::npos)
      << second;
  // Ordering by model puts line before rank, which the fixed row indexes below rely on.
  auto rows = db_->query(
      "SELECT model, COUNT(*) FROM zq_model_calibration WHERE exam_province = ? GROUP BY model "
      "ORDER BY model",
      {province_});
  ASSERT_TRUE(rows.ok());
  // Fatal, because the next lines index both rows.
  ASSERT_EQ(rows->rows.size(), 2u);
  EXPECT_EQ(*rows->rows[0][1], "4");  // line
  EXPECT_EQ(*rows->rows[1][1], "3");  // rank: no 可冲击 student
}

// Status 1 is for well-formed requests that find no lines, either for the year or for the
// province; status 2 is for arguments rejected outright, and only then must the usage follow.
TEST_F(BacktestE2E, RefusesWhatItCannotReplayAndBadArguments) {
  // The seeded 2093 could be replayed, so a tool that merely ignored "--dry-run" or "--model
  // lines" would exit 0 and store bands, failing both the status check and the count at the end.
  Seed();
  ServiceProcess service(kProvincesOn);
  const struct {
    std::string args;
    int status;
    std::string says;
  } cases[] = {
      {"backtest --province " + ShellQuoted(province_) + " --year 2080", 1,
       "artadvisor-admin: backtest failed: " + province_ +
           " 没有 2080 年的录取线（该考试省份有录取规则且录取线大于 0 的历年录取数据），无法回测"},
      {"backtest --province " + ShellQuoted("无此省" + run_) + " --year 2093", 1,
       "无此省" + run_ + " 没有 2093 年的录取线"},
      {"backtest --province " + ShellQuoted(province_), 2,
       "artadvisor-admin: backtest needs --year and a four-digit year"},
      {"backtest --year 2093", 2, "artadvisor-admin: backtest needs --province NAME"},
      {"backtest --province " + ShellQuoted(province_) + " --year 93", 2, "not \"93\""},
      {"backtest --province " + ShellQuoted(province_) + " --year 2093 --model lines", 2,
       "--model is line, rank or both, not \"lines\""},
      {"backtest --province " + ShellQuoted(province_) + " --year 2093 --dry-run", 2,
       "unknown argument --dry-run"},
  };
  for (const auto& c : cases) {
    const auto run = RunAdmin(service, c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run;
    EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << ": " << run;
    if (c.status == 2) {
      EXPECT_NE(run.out.find("backtest --province NAME --year YEAR"), std::string::npos)
          << "the usage follows: " << run;
    }
  }
  // Counts over all the runs above: none of them may have left a row for the seeded province.
  auto stored =
      db_->query("SELECT COUNT(*) FROM zq_model_calibration WHERE exam_province = ?", {province_});
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(*stored->rows[0][0], "0");
}

// Uses a database of its own instead of the fixture's, since it needs one where the calibration
// table is still absent and then changes its schema.
TEST(BacktestWithoutTheTableE2E, NamesTheUpgradeThatAddsItAndStoresNothing) {
  test_support::DocumentedDatabase documented("no_calibration_e2e");
  ASSERT_TRUE(documented.Create().ok());
  // The override points the admin tool at that database. Declared after it, the service is also
  // destroyed before it.
  ServiceProcess service({.overrides = {{"database.database", documented.name()}}});
  const auto refused = RunAdmin(service, "backtest --province 江苏 --year 2025");
  EXPECT_EQ(refused.status, 1) << refused;
  EXPECT_NE(refused.out.find("artadvisor-admin: backtest failed: 数据库缺少可选表 "
                             "zq_model_calibration，请先运行 artadvisor-admin schema upgrade"),
            std::string::npos)
      << refused;
  // The second backtest means something only if the upgrade succeeded. It still exits 1, so the
  // changed message is what shows that the table check now passes.
  ASSERT_EQ(RunAdmin(service, "schema upgrade").status, 0);
  // Upgraded, the tool gets as far as the lines, which this database has none of.
  const auto upgraded = RunAdmin(service, "backtest --province 江苏 --year 2025");
  EXPECT_EQ(upgraded.status, 1) << upgraded;
  EXPECT_NE(upgraded.out.find("江苏 没有 2025 年的录取线"), std::string::npos) << upgraded;
}

}  // namespace
