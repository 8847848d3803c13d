// The season's data against the real test MariaDB and Redis: CSV imports that write all rows or
// none, year replacement, export, rank tables checked in file order and replaced whole, a new
// season's calculation table, and the demo data loaded through CSV files giving the
// recommendations the demo loader gives, its second province beside the home one, its rank
// tables holding the history's lines. Each test removes what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cache/redis.hpp"
#include "common/id_utils.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/score_rank_check.hpp"
#include "modules/admissions/score_rank_mapper.hpp"
#include "modules/admissions/season_data_service.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/recommend/major_recommender.hpp"
#include "modules/scores/save_score_request.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"

namespace {

namespace fs = std::filesystem;
using modules::admissions::DataSet;
using modules::admissions::ImportOptions;
using modules::admissions::SeasonDataService;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::admissions::ZqScoreRank;

constexpr const char* kLinesHeader = "id,year,professionalCategory,category,batch,culturalScore\n";
// A year no other test or data set uses, so that replacing it touches only this test's rows.
constexpr const char* kYear = "2099";

// With dryRun left at its default the year's rows really are replaced; passing true makes the
// import report its counts and write nothing.
ImportOptions Replacing(const std::string& year, bool dryRun = false) {
  ImportOptions options;
  options.replaceYear = year;
  options.dryRun = dryRun;
  return options;
}

class SeasonDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable: " << opened.error().message;
    db_ = std::move(opened).value();
    run_ = common::NewUUID().substr(0, 8);
    category_ = "导入测试-" + run_;
    savedConfig_ = config::AppConfig();
  }
  void TearDown() override {
    config::SetAppConfig(savedConfig_);
    if (!db_) return;
    (void)db_->exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                    {category_});
    if (modules::admissions::ScoreRankMapper::Available(*db_))
      (void)db_->exec("DELETE FROM zq_score_rank WHERE major_type = ?", {category_});
    for (const auto& table : droppedTables_)
      (void)db_->exec("DROP TABLE IF EXISTS " + db::QuoteIdentifier(table));
  }

  std::string Row(const std::string& id, const std::string& year, const std::string& batch,
                  const std::string& score) const {
    return id + "," + year + "," + category_ + ",文科," + batch + "," + score + "\n";
  }
  std::vector<ZqHistoryScoreControlLine> Lines() const {
    auto rs = db_->query(
        "SELECT * FROM zq_history_score_control_line WHERE professional_category = ? ORDER BY id",
        {category_});
    EXPECT_TRUE(rs.ok());
    if (!rs) return {};
    return db::ReadRecords<ZqHistoryScoreControlLine>(*rs).value();
  }
  // A rank row of this run's art category: "province,year,category,<art>,kind,score,count,cum".
  std::string RankRow(const std::string& year, const std::string& kind, const std::string& figures,
                      const std::string& track = "文科") const {
    return "导入省," + year + "," + track + "," + category_ + "," + kind + "," + figures + "\n";
  }
  // This run's rank rows as "year track kind score/count/cumulative", table by table.
  std::vector<std::string> Ranks() const {
    auto rs = db_->query(
        "SELECT * FROM zq_score_rank WHERE major_type = ? ORDER BY year, category, score_kind, "
        "score DESC",
        {category_});
    EXPECT_TRUE(rs.ok());
    std::vector<std::string> out;
    if (!rs) return out;
    const auto rows = db::ReadRecords<ZqScoreRank>(*rs).value();
    for (const auto& r : rows)
      out.push_back(r.Year + " " + r.Category + " " + r.ScoreKind + " " +
                    record::ToJson(record::JsonValue(r.Score)) + "/" + std::to_string(r.Count) +
                    "/" + std::to_string(r.Cumulative));
    return out;
  }
  static std::vector<std::string> IDs(const std::vector<ZqHistoryScoreControlLine>& lines) {
    std::vector<std::string> ids;
    for (const auto& l : lines) ids.push_back(l.ID);
    return ids;
  }

  std::unique_ptr<db::Database> db_;
  std::string run_;
  std::string category_;
  config::AppConfigRecord savedConfig_;
  // Tables a test created; TearDown drops them, so a name has to be added as soon as its table
  // exists.
  std::vector<std::string> droppedTables_;
};

TEST_F(SeasonDataTest, AnyBadRowRejectsTheFileWithItsLineAndWritesNothing) {
  const SeasonDataService service(*db_);
  // This id is put in the table first, so the later files can collide with a stored row and not
  // just with one of their own.
  const std::string taken = "taken-" + run_;
  const auto seeded =
      service.Import(DataSet::ControlLines, kLinesHeader + Row(taken, kYear, "本科", "400"), {});
  ASSERT_TRUE(seeded.ok() && seeded->problems.empty());

  const std::string csv = std::string("\xEF\xBB\xBF") + kLinesHeader +
                          Row("a-" + run_, kYear, "本科", "430") +     // line 2: fine
                          Row("b-" + run_, kYear, "本科", "4x0") +     // line 3
                          Row("c-" + run_, kYear, "", "430") +         // line 4
                          "\n" +                                       // line 5: blank
                          Row("d-" + run_, "99", "本科", "430") +      // line 6
                          Row("a-" + run_, kYear, "本科A段", "455") +  // line 7
                          Row(taken, kYear, "本科A段", "455");         // line 8
  const auto outcome = service.Import(DataSet::ControlLines, csv, {});
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  EXPECT_EQ(outcome->problems, (std::vector<std::string>{
                                   "line 3: culturalScore: \"4x0\" is not a number",
                                   "line 4: batch is required",
                                   "line 6: year: \"99\" is not a four-digit year",
                                   "line 7: id \"a-" + run_ + "\" repeats line 2",
                               }));
  EXPECT_EQ(IDs(Lines()), std::vector<std::string>{taken});

  // Rows that are fine on their own but whose id the table holds: refused by line, all of them.
  const auto clash = service.Import(
      DataSet::ControlLines,
      kLinesHeader + Row("e-" + run_, kYear, "本科", "430") + Row(taken, kYear, "本科", "1"), {});
  ASSERT_TRUE(clash.ok()) << clash.error().message;
  EXPECT_EQ(clash->problems, std::vector<std::string>{"line 3: id \"" + taken +
                                                      "\" is in zq_history_score_control_line "
                                                      "already"});
  EXPECT_EQ(IDs(Lines()), std::vector<std::string>{taken});

  const auto header = service.Import(DataSet::ControlLines, "year,cultural_scor\n2099,1\n", {});
  ASSERT_TRUE(header.ok());
  EXPECT_EQ(header->problems, std::vector<std::string>{"line 1: unknown column \"cultural_scor\""});
}

TEST_F(SeasonDataTest, ReplacingAYearSwapsItsRowsAndADryRunChangesNothing) {
  const SeasonDataService service(*db_);
  ASSERT_TRUE(service
                  .Import(DataSet::ControlLines,
                          kLinesHeader + Row("old1-" + run_, kYear, "本科", "400") +
                              Row("old2-" + run_, kYear, "本科A段", "420"),
                          {})
                  ->problems.empty());
  // Column names serve as header too; rows without an id get one.
  const std::string replacement =
      "year,professional_category,category,batch,cultural_score,special_score\n" +
      std::string(kYear) + "," + category_ + ",文科,本科,431.5,201\n";

  const auto tried = service.Import(DataSet::ControlLines, replacement, Replacing(kYear, true));
  ASSERT_TRUE(tried.ok()) << tried.error().message;
  EXPECT_TRUE(tried->problems.empty());
  // The dry run counts what a real one would do: one row to insert and the two old rows to remove.
  EXPECT_EQ(tried->rows, 1U);
  EXPECT_EQ(tried->replaced, 2U);
  EXPECT_EQ(IDs(Lines()), (std::vector<std::string>{"old1-" + run_, "old2-" + run_}));

  // Every row must belong to the year being replaced; otherwise the import would delete one year
  // and add to another.
  const auto wrongYear =
      service.Import(DataSet::ControlLines, kLinesHeader + Row("x-" + run_, "2098", "本科", "1"),
                     Replacing(kYear));
  ASSERT_TRUE(wrongYear.ok());
  EXPECT_EQ(wrongYear->problems,
            std::vector<std::string>{"line 2: year 2098 is not the year being replaced (2099)"});

  const auto replaced = service.Import(DataSet::ControlLines, replacement, Replacing(kYear));
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  EXPECT_TRUE(replaced->problems.empty());
  // Still two, so neither the dry run nor the refused file removed the old rows.
  EXPECT_EQ(replaced->replaced, 2U);
  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 1U);
  // The file has no id column, so the id was generated: a UUID in text form is 32 hex digits and 4
  // hyphens.
  EXPECT_EQ(lines[0].ID.size(), 36U);
  EXPECT_DOUBLE_EQ(lines[0].CulturalScore, 431.5);
  EXPECT_DOUBLE_EQ(lines[0].SpecialScore, 201);
  // The file gives no creation time either, so the import has to fill it in.
  EXPECT_FALSE(lines[0].CreateTime.isZero());

  // Plans have no year: only the admission year's plans can be replaced.
  EXPECT_FALSE(service.Import(DataSet::Plans, "schoolCode\n1\n", Replacing("2025")).ok());
  // A malformed year to replace is an error of the call, so ok() is false; faults in the file's
  // content come back in problems with ok() true.
  EXPECT_FALSE(service.Import(DataSet::ControlLines, replacement, Replacing("20x9")).ok());
}

TEST_F(SeasonDataTest, ExportWritesWhatImportReadsBack) {
  const SeasonDataService service(*db_);
  // The second batch is written in CSV quoting, with the field in quotes and inner quotes doubled,
  // so it is stored as 本科,"A"段. Export must quote it again for the comparison below to hold.
  ASSERT_TRUE(service
                  .Import(DataSet::ControlLines,
                          kLinesHeader + Row("r1-" + run_, kYear, "本科", "400.25") +
                              Row("r2-" + run_, kYear, "\"本科,\"\"A\"\"段\"", "420"),
                          {})
                  ->problems.empty());
  const auto before = Lines();
  ASSERT_EQ(before.size(), 2U);
  EXPECT_EQ(before[1].Batch, "本科,\"A\"段");

  const auto exported = service.Export(DataSet::ControlLines);
  ASSERT_TRUE(exported.ok()) << exported.error().message;
  // Keep only the header and this run's rows (other tests' rows may be in the table).
  std::istringstream in(*exported);
  std::string line;
  std::string mine;
  // The first line is the header and is kept whatever it holds, as it does not contain the run
  // tag. getline strips the line end, so it is added back.
  std::getline(in, mine);
  mine += "\n";
  while (std::getline(in, line))
    if (line.find(run_) != std::string::npos) mine += line + "\n";
  (void)db_->exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                  {category_});

  // The original rows had to be deleted before this, as their ids would otherwise be refused as
  // already in the table.
  const auto again = service.Import(DataSet::ControlLines, mine, {});
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_TRUE(again->problems.empty()) << again->problems.front();
  const auto after = Lines();
  ASSERT_EQ(after.size(), before.size());
  // Comparing the JSON forms checks the records' contents and not just their ids.
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(record::ToJson(after[i]), record::ToJson(before[i]));
}

constexpr const char* kRanksHeader =
    "examProvince,year,category,majorType,scoreKind,score,count,cumulative\n";

// A rank table is checked row by row in the file's order, each table (province, year, track,
// art category, kind) on its own; any problem, by line, leaves the stored tables as they were.
TEST_F(SeasonDataTest, RankTablesAreCheckedInFileOrderAndNothingIsWrittenOnAProblem) {
  const SeasonDataService service(*db_);
  if (!modules::admissions::ScoreRankMapper::Available(*db_)) {
    // Without the table the import and the export say what adds it.
    const auto refused =
        service.Import(DataSet::Ranks, kRanksHeader + RankRow(kYear, "cultural", "600,1,1"), {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, modules::admissions::kMissingRankTable);
    ASSERT_FALSE(service.Export(DataSet::Ranks).ok());
    EXPECT_EQ(service.Export(DataSet::Ranks).error().message,
              modules::admissions::kMissingRankTable);
    return;
  }
  // Two tables whose rows take turns in the file.
  const std::string kept = kRanksHeader + RankRow(kYear, "cultural", "600,2,2") +
                           RankRow(kYear, "professional", "250,1,1") +
                           RankRow(kYear, "cultural", "550.5,3,5") +
                           RankRow(kYear, "professional", "240,4,5");
  const auto seeded = service.Import(DataSet::Ranks, kept, {});
  ASSERT_TRUE(seeded.ok()) << seeded.error().message;
  ASSERT_TRUE(seeded->problems.empty()) << seeded->problems.front();
  EXPECT_EQ(seeded->rows, 4U);
  EXPECT_EQ(seeded->tables, 2U);
  const auto before = Ranks();
  ASSERT_EQ(before.size(), 4U);

  const std::string key = std::string("导入省 ") + kYear + " 文科 " + category_;
  const std::string bad = kRanksHeader + RankRow(kYear, "cultural", "600,2,2") +  // line 2
                          RankRow(kYear, "cultural", "600,1,3") +                 // line 3
                          RankRow(kYear, "cultural", "550,3,6") +      // line 4: fine after line 3
                          RankRow(kYear, "cultural", "500,5,12") +     // line 5
                          RankRow(kYear, "cultural", "450,0,12") +     // line 6
                          RankRow(kYear, "cultural", "440,1,13") +     // line 7: fine after line 6
                          RankRow(kYear, "professional", "300,4,5") +  // line 8
                          RankRow(kYear, "total", "300,1,1") +         // line 9
                          RankRow("99", "cultural", "300,1,1") +       // line 10
                          RankRow(kYear, "cultural", "430,1,14", "");  // line 11
  const auto refused = service.Import(DataSet::Ranks, bad, {});
  ASSERT_TRUE(refused.ok()) << refused.error().message;
  EXPECT_EQ(
      refused->problems,
      (std::vector<std::string>{
          "line 3: score 600 is not below 600 of line 2 (the scores of " + key +
              " cultural fall strictly)",
          "line 5: cumulative 12 is not 11 (cumulative 6 of line 4 + count 5)",
          "line 6: count: 0 is below 1 (a row lists the students at its score)",
          "line 8: cumulative 5 is not the count 4 of the first row of " + key + " professional",
          "line 9: scoreKind: \"total\" is not composite, cultural or professional",
          "line 10: year: \"99\" is not a four-digit year",
          "line 11: category is required",
      }));
  EXPECT_EQ(Ranks(), before);
}

// Each table of a file replaces the stored table of its key, rows and all; tables the file does
// not name stay. What the export writes (keys or labels) reads back row for row.
TEST_F(SeasonDataTest, ARankTableReplacesItsKeyAndTheExportReadsBack) {
  if (!modules::admissions::ScoreRankMapper::Available(*db_))
    GTEST_SKIP() << "the test database has no zq_score_rank (documented tables only)";
  const SeasonDataService service(*db_);
  ASSERT_TRUE(service
                  .Import(DataSet::Ranks,
                          kRanksHeader + RankRow(kYear, "cultural", "600,2,2") +
                              RankRow(kYear, "cultural", "550,3,5") +
                              RankRow(kYear, "cultural", "500,5,10") +
                              RankRow(kYear, "professional", "250,1,1"),
                          {})
                  ->problems.empty());
  const auto replaced =
      service.Import(DataSet::Ranks, kRanksHeader + RankRow(kYear, "cultural", "610.5,1,1"), {});
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  ASSERT_TRUE(replaced->problems.empty()) << replaced->problems.front();
  EXPECT_EQ(replaced->replaced, 3U);
  EXPECT_EQ(Ranks(), (std::vector<std::string>{std::string(kYear) + " 文科 cultural 610.5/1/1",
                                               std::string(kYear) + " 文科 professional 250/1/1"}));

  // A dry run checks and replaces in a transaction it then rolls back.
  ImportOptions dry;
  dry.dryRun = true;
  const auto tried =
      service.Import(DataSet::Ranks, kRanksHeader + RankRow(kYear, "professional", "200,9,9"), dry);
  ASSERT_TRUE(tried.ok() && tried->problems.empty());
  EXPECT_EQ(tried->replaced, 1U);
  EXPECT_EQ(Ranks().size(), 2U);

  ASSERT_TRUE(service
                  .Import(DataSet::Ranks,
                          kRanksHeader + RankRow(kYear, "cultural", "610.5,1,1") +
                              RankRow(kYear, "cultural", "600,2,3") +
                              RankRow(kYear, "cultural", "480.25,7,10"),
                          {})
                  ->problems.empty());
  const auto before = Ranks();
  for (const bool labels : {false, true}) {
    SCOPED_TRACE(labels ? "labels" : "keys");
    const auto exported = service.Export(DataSet::Ranks, {.labels = labels});
    ASSERT_TRUE(exported.ok()) << exported.error().message;
    // The header and this run's rows, in the export's order (other tests' rows may be there).
    std::istringstream in(*exported);
    std::string line;
    std::string mine;
    std::getline(in, mine);
    if (labels) {
      EXPECT_NE(mine.find("累计人数"), std::string::npos) << mine;
    }
    mine += "\n";
    while (std::getline(in, line))
      if (line.find(category_) != std::string::npos) mine += line + "\n";
    ASSERT_TRUE(db_->exec("DELETE FROM zq_score_rank WHERE major_type = ?", {category_}).ok());
    const auto again = service.Import(DataSet::Ranks, mine, {});
    ASSERT_TRUE(again.ok()) << again.error().message;
    ASSERT_TRUE(again->problems.empty()) << again->problems.front();
    EXPECT_EQ(Ranks(), before);
  }
}

TEST_F(SeasonDataTest, NewSeasonTableTakesTheSavesOnceConfigured) {
  auto redis = test_support::OpenTestRedis();
  ASSERT_TRUE(redis->ping().ok());
  const SeasonDataService service(*db_);
  const std::string table = "zq_calc_season_" + run_.substr(0, 6);
  for (const std::string bad : {"calc`x", "a.b", "zq_calculation_major_2025_2"})
    EXPECT_FALSE(service.CreateCalculationTable(bad).ok()) << bad;
  ASSERT_TRUE(service.CreateCalculationTable(table).ok());
  droppedTables_.push_back(table);
  EXPECT_FALSE(service.CreateCalculationTable(table).ok()) << "an existing table is kept";

  auto cfg = savedConfig_;
  cfg.Season.CalculationTable = table;
  config::SetAppConfig(cfg);
  // One plan the score meets, so that the save writes a calculation row.
  const std::string student = "season-" + run_;
  ASSERT_TRUE(db_->exec("INSERT INTO zq_school_major (id, school_code, major_name, major_type, "
                        "category, batch, state) VALUES (?, ?, ?, ?, '文科', '本科', '1')",
                        {"plan-" + run_, "S" + run_, "专业" + run_, category_})
                  .ok());
  auto json = record::ParseJson(
      R"({"CognitioPolyclinic":"文科","SubjectList":["历史"],"ProfessionalCategory":")" +
      category_ +
      R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
      R"("ProfessionalScore":200,"CulturalScore":480,"EnglishScore":100,"ChineseScore":100,)"
      R"("Province":"北京"})");
  auto req = modules::scores::BindSaveScoreRequest(*json);
  ASSERT_TRUE(req.ok());
  req->CreateBy = student;
  const auto service2 = modules::scores::NewUserScoreService(*db_, *redis);
  const auto saved = service2.SaveUserScore(*req);
  (void)db_->exec("DELETE FROM zq_school_major WHERE id = ?", {"plan-" + run_});
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {student});
  (void)redis->del("user:score:" + student);
  EXPECT_EQ(saved->CalculationTableName, table);
  auto rows = db_->query(
      "SELECT COUNT(*) FROM " + db::QuoteIdentifier(table) + " WHERE score_id = ?", {saved->ID});
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows->rows.at(0).at(0).value_or(""), "1");
}

// A season's table made before the optional columns: new-season gives the next one all of them,
// as db/schema.sql declares them, so its saves store why and by which model.
TEST_F(SeasonDataTest, NewSeasonTableGetsTheOptionalColumnsTheCurrentOneLacks) {
  const std::string old = "zq_calc_old_" + run_.substr(0, 6);
  const std::string next = "zq_calc_next_" + run_.substr(0, 6);
  ASSERT_TRUE(
      db_->exec("CREATE TABLE " + db::QuoteIdentifier(old) + " LIKE zq_calculation_major_2025_2")
          .ok());
  droppedTables_.push_back(old);
  ASSERT_TRUE(db_->exec("ALTER TABLE " + db::QuoteIdentifier(old) +
                        " DROP COLUMN IF EXISTS probability_reason,"
                        " DROP COLUMN IF EXISTS probability_model")
                  .ok());
  auto cfg = savedConfig_;
  cfg.Season.CalculationTable = old;
  config::SetAppConfig(cfg);
  // The schema catalog is read when the database is opened: this one knows the old table.
  auto reopened = test_support::OpenTestDatabase();
  ASSERT_TRUE(reopened.ok()) << reopened.error().message;
  ASSERT_FALSE((*reopened)->hasColumn(old, "probability_model"));

  const auto made = SeasonDataService(**reopened).CreateCalculationTable(next);
  ASSERT_TRUE(made.ok()) << made.error().message;
  droppedTables_.push_back(next);
  const auto columns = db_->query(
      "SELECT COLUMN_NAME, COLUMN_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
      "DATABASE() AND TABLE_NAME = ? AND COLUMN_NAME IN ('probability_reason', "
      "'probability_model') ORDER BY COLUMN_NAME",
      {next});
  ASSERT_TRUE(columns.ok());
  ASSERT_EQ(columns->rows.size(), 2u);
  EXPECT_EQ(columns->rows[0][0].value_or(""), "probability_model");
  EXPECT_EQ(columns->rows[0][1].value_or(""), "varchar(8)");
  EXPECT_EQ(columns->rows[1][0].value_or(""), "probability_reason");
  EXPECT_EQ(columns->rows[1][1].value_or(""), "varchar(32)");
}

// ---- the demo data, loaded both ways ----

struct Counts {
  // The size of the recommended list and its split into four bands. SaveAndCount fills these by
  // position, so their order matters.
  std::int64_t total = 0, hard = 0, risky = 0, stable = 0, safe = 0;
  bool operator==(const Counts&) const = default;
};

// Lets a failed EXPECT_EQ print readable counts: a total of 10 split 1, 2, 3 and 4 shows as 10
// (1/2/3/4).
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << c.total << " (" << c.hard << "/" << c.risky << "/" << c.stable << "/" << c.safe
             << ")";
}

class DemoDataTest : public SeasonDataTest {
 protected:
  void TearDown() override {
    if (db_) {
      for (const char* table :
           {"zq_school", "zq_school_child", "zq_school_research_teaching", "zq_school_major",
            "zq_history_major_enroll", "zq_history_score_control_line"})
        (void)db_->exec(std::string("DELETE FROM ") + table + " WHERE id LIKE 'demo-%'");
      if (modules::admissions::ProvinceRuleMapper::Available(*db_))
        (void)db_->exec("DELETE FROM zq_province_rule WHERE id LIKE 'demo-%'");
      if (modules::admissions::ScoreRankMapper::Available(*db_))
        (void)db_->exec("DELETE FROM zq_score_rank WHERE id LIKE 'demo-%'");
      for (const auto& id : scoreIDs_)
        (void)db_->exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id = ?", {id});
      (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {Student()});
    }
    if (redis_) (void)redis_->del("user:score:" + Student());
    fs::remove_all(csvDir_);
    SeasonDataTest::TearDown();
  }

  std::string Student() const { return "demo-student-" + run_; }

  static void LoadDemoData() {
    const std::string loader = "timeout -k 5 120 " + test_support::SourceDir() +
                               "/scripts/demo-data --force --config " +
                               test_support::TestConfigPath() + " >/dev/null";
    ASSERT_EQ(std::system(loader.c_str()), 0) << loader;
  }

  // The first cell of a one-row answer as a number.
  std::int64_t Count(const std::string& sql) const {
    auto rs = db_->query(sql);
    EXPECT_TRUE(rs.ok()) << sql << ": " << (rs ? "" : rs.error().message);
    if (!rs || rs->rows.empty()) return -1;
    return std::stoll(rs->rows.at(0).at(0).value_or("-1"));
  }

  // Saves the reference 美术类 student's score and counts the recommended list by band.
  Counts SaveAndCount() {
    auto json = record::ParseJson(
        R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
        R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
        R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":480,)"
        R"("EnglishScore":100,"ChineseScore":100,"Province":"北京"})");
    auto req = modules::scores::BindSaveScoreRequest(*json);
    EXPECT_TRUE(req.ok());
    req->CreateBy = Student();
    const auto scores = modules::scores::NewUserScoreService(*db_, *redis_);
    const auto saved = scores.SaveUserScore(*req);
    EXPECT_TRUE(saved.ok()) << saved.error().message;
    if (!saved) return {};
    scoreIDs_.push_back(saved->ID);
    modules::recommend::RecommendQuery query;
    query.Page = 1;
    query.Size = 10;
    query.ScoreID = saved->ID;
    query.ProfessionalCategory = "美术类";
    query.CalculationTableName = saved->CalculationTableName;
    const auto page = modules::recommend::MajorRecommender(*db_).List(query);
    EXPECT_TRUE(page.ok()) << page.error().message;
    if (!page) return {};
    return {page->Total, page->ProbCount.Hard, page->ProbCount.Risky, page->ProbCount.Stable,
            page->ProbCount.Safe};
  }

  // Binary mode keeps the bytes as they are, line ends included. A file that cannot be opened
  // gives an empty string, not an error.
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<cache::Redis> redis_;
  std::vector<std::string> scoreIDs_;
  fs::path csvDir_;
};

TEST_F(DemoDataTest, ImportingTheDemoCsvFilesGivesTheDemoLoadersRecommendations) {
  redis_ = test_support::OpenTestRedis();
  ASSERT_TRUE(redis_->ping().ok());
  const std::string root = test_support::SourceDir();
  // The loader is asked to stop after 120 seconds and killed 5 seconds later, so a hang cannot
  // block the test run. Only standard output is discarded; error messages still show.
  const std::string loader = "timeout -k 5 120 " + root + "/scripts/demo-data --force --config " +
                             test_support::TestConfigPath() + " >/dev/null";
  ASSERT_EQ(std::system(loader.c_str()), 0) << loader;
  const Counts loaded = SaveAndCount();
  // Without these checks two empty results would compare equal at the end and prove nothing.
  EXPECT_GT(loaded.hard, 0);
  EXPECT_GT(loaded.safe, 0);

  // The yearly tables again, from the generator's CSV files through the import.
  for (const char* table :
       {"zq_school_major", "zq_history_major_enroll", "zq_history_score_control_line"})
    ASSERT_TRUE(db_->exec(std::string("DELETE FROM ") + table + " WHERE id LIKE 'demo-%'").ok());
  // The loader's yearly rows are gone by now, so the second count can only rest on what the import
  // writes. The school tables are left as the loader filled them.
  csvDir_ = fs::temp_directory_path() / ("artadvisor-demo-csv-" + run_);
  const std::string generate =
      "cd " + root + "/db/demo && python3 generate.py --csv " + csvDir_.string();
  ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
  const SeasonDataService service(*db_);
  // The pairs must all have one type for the braced list to work; the file names decay to const
  // char*, so their different lengths do not matter.
  for (const auto& [set, file] :
       {std::pair{DataSet::Plans, "plans.csv"}, std::pair{DataSet::History, "history.csv"},
        std::pair{DataSet::ControlLines, "control-lines.csv"}}) {
    // Declared inside the loop so that notes from one file cannot satisfy the progress check for
    // the next.
    std::vector<std::string> notes;
    ImportOptions options;
    options.progress = [&notes](const std::string& n) { notes.push_back(n); };
    const auto outcome = service.Import(set, ReadFile(csvDir_ / file), options);
    ASSERT_TRUE(outcome.ok()) << file << ": " << outcome.error().message;
    // Fatal, because a refused file writes nothing and the comparison at the end would then fail
    // for a less obvious reason.
    ASSERT_TRUE(outcome->problems.empty()) << file << ": " << outcome->problems.front();
    EXPECT_GT(outcome->rows, 0U) << file;
    // The thousands of plans and history rows are large enough to report their progress.
    if (set != DataSet::ControlLines) {
      EXPECT_FALSE(notes.empty()) << file;
    }
  }
  // Saves the same request for the same student again, under a new score id, so a difference in
  // the counts points to the imported rows.
  EXPECT_EQ(SaveAndCount(), loaded);
}

// The loader adds the second province (江苏, 3+1+2) when the schema has the province columns and
// the rule table, and the home province alone on the documented tables. Either way the home
// province's reference score gets the figures the README walkthrough shows. The second province's
// rows name it exactly where they are on its tracks, its plans rank on the composite score in
// groups, its rules cover every category and year, and its history's control lines are that
// year's province line made composite by that year's rule, as the engine takes them.
TEST_F(DemoDataTest, TheSecondProvinceLoadsBesideTheHomeOneWhoseFiguresStay) {
  redis_ = test_support::OpenTestRedis();
  ASSERT_TRUE(redis_->ping().ok());
  LoadDemoData();
  // With the demo's rank tables the rank model assesses the home province's plans ranked by one
  // score; without the table (the documented tables) the line model gives the figures of before.
  const bool ranks = modules::engine::RankTableMapper::Available(*db_);
  const Counts expected = ranks ? Counts{1198, 457, 58, 126, 557} : Counts{1198, 406, 94, 183, 515};
  EXPECT_EQ(SaveAndCount(), expected);

  const bool provinces = db_->hasColumn("zq_school_major", "exam_province") &&
                         modules::admissions::ProvinceRuleMapper::Available(*db_);
  const std::string newTracks = " AND category IN ('物理类', '历史类')";
  for (const char* table :
       {"zq_school_major", "zq_history_major_enroll", "zq_history_score_control_line"}) {
    SCOPED_TRACE(table);
    const std::string demo =
        std::string("SELECT COUNT(*) FROM ") + table + " WHERE id LIKE 'demo-%'";
    if (!provinces) {
      EXPECT_EQ(Count(demo + newTracks), 0);
      continue;
    }
    EXPECT_GT(Count(demo + newTracks), 0);
    EXPECT_EQ(Count(demo + " AND (exam_province <=> '江苏') <> (category IN ('物理类', '历史类'))"),
              0);
  }
  if (!provinces) return;

  EXPECT_EQ(Count("SELECT COUNT(*) FROM zq_school_major WHERE id LIKE 'demo-%' AND "
                  "exam_province = '江苏' AND (COALESCE(group_code, '') = '' OR "
                  "COALESCE(subject_requirement, '') = '' OR "
                  "private_rules_enroll_probability <> '综合分' OR "
                  "COALESCE(private_probability_operator, '') <> '')"),
            0);
  // More than one requirement, and plans sharing a group.
  EXPECT_GT(Count("SELECT COUNT(DISTINCT subject_requirement) FROM zq_school_major "
                  "WHERE id LIKE 'demo-%' AND exam_province = '江苏'"),
            3);
  EXPECT_GT(Count("SELECT COUNT(*) FROM (SELECT 1 FROM zq_school_major WHERE id LIKE 'demo-%' "
                  "AND exam_province = '江苏' GROUP BY school_code, group_code "
                  "HAVING COUNT(*) > 1) g"),
            0);

  const modules::admissions::ProvinceRuleMapper rules;
  for (const char* year : {"2023", "2024", "2025", "2026"}) {
    SCOPED_TRACE(year);
    const auto ofYear = rules.OfProvinceYear(*db_, "江苏", year);
    ASSERT_TRUE(ofYear.ok()) << ofYear.error().message;
    std::vector<std::string> categories;
    std::set<std::pair<double, std::int64_t>> formulas;
    for (const auto& rule : *ofYear) {
      categories.push_back(rule.MajorType);
      formulas.emplace(rule.CultureWeight, rule.RoundDigits);
      EXPECT_EQ(rule.TrackSystem, modules::admissions::kTrackSystem312) << rule.MajorType;
      EXPECT_EQ(rule.FormUnit, modules::admissions::kFormUnitGroup) << rule.MajorType;
      EXPECT_GT(rule.MaxEntries, 0) << rule.MajorType;
    }
    std::sort(categories.begin(), categories.end());
    std::vector<std::string> expected{"美术与设计类", "音乐类",       "舞蹈类",
                                      "表演类",       "播音与主持类", "书法类"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(categories, expected);
    EXPECT_GT(formulas.size(), 2u);  // the weights and the rounding differ between categories
  }

  // History rows ranked on the composite (no operator) against the control line of their year;
  // a rule's rounding moves a figure by at most half its last place.
  const std::string lined =
      "FROM zq_history_major_enroll h JOIN zq_history_score_control_line l ON "
      "l.exam_province = h.exam_province AND l.year = h.year AND l.professional_category = "
      "h.major_type AND l.category = h.category AND l.batch = h.batch JOIN zq_province_rule r ON "
      "r.province = h.exam_province AND r.year = h.year AND r.major_type = h.major_type "
      "WHERE h.id LIKE 'demo-%' AND h.exam_province = '江苏' AND h.probability_operator = ''";
  EXPECT_GT(Count("SELECT COUNT(*) " + lined), 1000);
  EXPECT_EQ(Count("SELECT COUNT(*) " + lined +
                  " AND ABS(h.control_line - (l.cultural_score * r.culture_weight * r.scale_to / "
                  "r.culture_full + l.special_score * r.professional_weight * r.scale_to / "
                  "r.professional_full)) > 0.5 * POW(10, -r.round_digits) + 1e-9"),
            0);
  EXPECT_EQ(Count("SELECT COUNT(*) " + lined +
                  " AND h.admission_line > 0 AND "
                  "h.admission_line <= h.control_line"),
            0);
}

// Where the database has zq_score_rank the loader adds each demo province's rank tables: every
// year 2023 to 2026, track and art category, on the kinds its plans rank by (北京: cultural and
// professional; 江苏: composite), each a cohort of a few thousand students whose cumulative counts
// add up. Every history line on a table's kind falls inside its year's table, and the reference
// students get a rank and the equivalent scores of both history years. The generator's CSV
// files pass the import's checks.
TEST_F(DemoDataTest, TheRankTablesOfBothProvincesHoldTheHistorysLines) {
  redis_ = test_support::OpenTestRedis();
  ASSERT_TRUE(redis_->ping().ok());
  LoadDemoData();
  if (!modules::admissions::ScoreRankMapper::Available(*db_))
    GTEST_SKIP() << "the test database has no zq_score_rank (documented tables only)";
  const bool provinces = db_->hasColumn("zq_history_major_enroll", "exam_province") &&
                         modules::admissions::ProvinceRuleMapper::Available(*db_);
  const std::string demo = " FROM zq_score_rank WHERE id LIKE 'demo-%'";
  // years × tracks × categories × kinds
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT year, category, major_type, score_kind)" + demo +
                  " AND exam_province = '北京' AND category IN ('文科', '理科') AND "
                  "score_kind IN ('cultural', 'professional') AND year BETWEEN '2023' AND '2026'"),
            4 * 2 * 4 * 2);
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT year, category, major_type, score_kind)" + demo +
                  " AND exam_province = '江苏' AND category IN ('物理类', '历史类') AND "
                  "score_kind = 'composite' AND year BETWEEN '2023' AND '2026'"),
            provinces ? 4 * 2 * 6 : 0);
  EXPECT_EQ(
      Count("SELECT COUNT(DISTINCT exam_province, year, category, major_type, score_kind)" + demo),
      provinces ? 64 + 48 : 64);
  // Counts add up in every table, and every cohort has a few thousand students.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM (SELECT cumulative, SUM(count) OVER (PARTITION BY "
                  "exam_province, year, category, major_type, score_kind ORDER BY score DESC) "
                  "AS running, count" +
                  demo + ") t WHERE running <> cumulative OR count < 1"),
            0);
  EXPECT_GE(Count("SELECT MIN(c) FROM (SELECT MAX(cumulative) AS c" + demo +
                  " GROUP BY exam_province, year, category, major_type, score_kind) t"),
            700);
  EXPECT_LE(Count("SELECT MAX(c) FROM (SELECT MAX(cumulative) AS c" + demo +
                  " GROUP BY exam_province, year, category, major_type, score_kind) t"),
            10000);

  // The history's lines on a table's kind (a composite one only where the province has a rule),
  // each with the rows of its table at or above it and at or below it.
  const std::string province =
      provinces ? "COALESCE(NULLIF(h.exam_province, ''), '北京')" : "'北京'";
  const std::string lines =
      "FROM (SELECT " + province +
      " AS province, h.year, h.category, h.major_type, h.admission_line AS line, CASE "
      "h.probability_operator WHEN '文*1+专*0' THEN 'cultural' WHEN '文*0+专*1' THEN "
      "'professional' WHEN '' THEN 'composite' END AS kind FROM zq_history_major_enroll h WHERE "
      "h.id LIKE 'demo-%' AND h.admission_line > 0) l WHERE l.kind IS NOT NULL AND (l.kind <> "
      "'composite' OR l.province = '江苏')";
  const auto rowsOfTable = [](const std::string& condition) {
    return " EXISTS (SELECT 1 FROM zq_score_rank r WHERE r.id LIKE 'demo-%' AND r.exam_province = "
           "l.province AND r.year = l.year AND r.category = l.category AND r.major_type = "
           "l.major_type AND r.score_kind = l.kind AND " +
           condition + ")";
  };
  EXPECT_GT(Count("SELECT COUNT(*) " + lines + " AND l.province = '北京'"), 1000);
  if (provinces) {
    EXPECT_GT(Count("SELECT COUNT(*) " + lines + " AND l.province = '江苏'"), 3000);
  }
  EXPECT_EQ(Count("SELECT COUNT(*) " + lines + " AND NOT (" + rowsOfTable("r.score >= l.line") +
                  " AND " + rowsOfTable("r.score <= l.line") + ")"),
            0);

  // The reference 美术类 student: a rank in 2026's table of 文科 cultural scores, the
  // equivalent scores of 2025 and 2024 from theirs.
  auto json = record::ParseJson(
      R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
      R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
      R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":480,)"
      R"("EnglishScore":100,"ChineseScore":100,"Province":"北京"})");
  auto req = modules::scores::BindSaveScoreRequest(*json);
  ASSERT_TRUE(req.ok());
  req->CreateBy = Student();
  const auto saved = modules::scores::NewUserScoreService(*db_, *redis_).SaveUserScore(*req);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  scoreIDs_.push_back(saved->ID);
  const auto table =
      modules::engine::RankTableMapper{}.Load(*db_, {"北京", "2026", "文科", "美术类", "cultural"});
  ASSERT_TRUE(table.ok() && !table->empty());
  EXPECT_EQ(saved->Ranking, table->RankOf(480));
  EXPECT_GT(saved->Ranking, 1);
  EXPECT_LT(saved->Ranking, table->cohort());
  ASSERT_EQ(saved->EquivalentScores.size(), 2U);
  EXPECT_EQ(saved->EquivalentScores[0].first, "2025");
  EXPECT_EQ(saved->EquivalentScores[1].first, "2024");
  // The cohorts follow the control lines, which were 5 and 10 points lower.
  EXPECT_NEAR(saved->EquivalentScores[0].second, 475, 8);
  EXPECT_NEAR(saved->EquivalentScores[1].second, 470, 8);

  // The generator's files pass the import's checks, each replacing the tables it names.
  csvDir_ = fs::temp_directory_path() / ("artadvisor-demo-ranks-" + run_);
  const std::string generate = "cd " + test_support::SourceDir() +
                               "/db/demo && python3 generate.py --csv " + csvDir_.string() +
                               (provinces ? "" : " --home-only");
  ASSERT_EQ(std::system(generate.c_str()), 0) << generate;
  const auto rows = Count("SELECT COUNT(*)" + demo);
  std::size_t imported = 0;
  for (const auto& file : {csvDir_ / "ranks.csv", csvDir_ / "江苏" / "ranks.csv"}) {
    if (!fs::exists(file)) continue;
    const auto outcome = SeasonDataService(*db_).Import(DataSet::Ranks, ReadFile(file), {});
    ASSERT_TRUE(outcome.ok()) << file << ": " << outcome.error().message;
    ASSERT_TRUE(outcome->problems.empty()) << file << ": " << outcome->problems.front();
    EXPECT_EQ(outcome->replaced, outcome->rows) << file;
    imported += outcome->rows;
  }
  EXPECT_EQ(static_cast<std::int64_t>(imported), rows);
  EXPECT_EQ(Count("SELECT COUNT(*)" + demo), rows);
}

// A better score never gets a lower probability: for every plan of the demo data, over a grid of
// scores, raising the professional score with the cultural one fixed (and the other way round)
// never lowers the stored probability.
TEST_F(DemoDataTest, ProbabilityNeverFallsAsAScoreRises) {
  const std::string root = test_support::SourceDir();
  const std::string loader = "timeout -k 5 120 " + root + "/scripts/demo-data --force --config " +
                             test_support::TestConfigPath() + " >/dev/null";
  ASSERT_EQ(std::system(loader.c_str()), 0) << loader;

  namespace engine = modules::engine;
  const engine::CandidateSelector selector;
  const engine::ProbabilityPass pass;
  std::size_t checked = 0;
  for (const char* category : {"美术类", "体育类"}) {
    for (const char* track : {"文科", "理科"}) {
      SCOPED_TRACE(std::string(category) + " " + track);
      engine::StudentScore score{category, track, 0, 0, 100};
      const auto candidates = selector.Select(*db_, score);
      ASSERT_TRUE(candidates.ok()) << candidates.error().message;
      ASSERT_FALSE(candidates->empty());
      const auto lines = pass.ReadControlLines(*db_, score);
      ASSERT_TRUE(lines.ok()) << lines.error().message;

      constexpr int kSteps = 31;
      const auto professionalAt = [](int i) { return 120.0 + 6 * i; };  // 120 .. 300
      const auto culturalAt = [](int j) { return 300.0 + 15 * j; };     // 300 .. 750
      // probabilities[i][j][candidate]
      std::vector<std::vector<std::vector<double>>> grid(kSteps,
                                                         std::vector<std::vector<double>>(kSteps));
      for (int i = 0; i < kSteps; ++i) {
        for (int j = 0; j < kSteps; ++j) {
          auto majors = *candidates;
          score.ProfessionalScore = professionalAt(i);
          score.CulturalScore = culturalAt(j);
          engine::SetEnrollProbabilities(*lines, majors, score);
          for (const auto& m : majors) grid[i][j].push_back(m.EnrollProbability);
        }
      }
      for (std::size_t c = 0; c < candidates->size(); ++c) {
        const auto& major = (*candidates)[c];
        for (int i = 0; i < kSteps; ++i) {
          for (int j = 0; j < kSteps; ++j) {
            ++checked;
            if (i + 1 < kSteps && grid[i + 1][j][c] < grid[i][j][c])
              ADD_FAILURE() << major.SchoolCode << "/" << major.MajorCode << " "
                            << major.PrivateRulesEnrollProbability << " "
                            << major.PrivateProbabilityOperator << ": professional "
                            << professionalAt(i) << " -> " << professionalAt(i + 1)
                            << " at cultural " << culturalAt(j) << " gives " << grid[i][j][c]
                            << " -> " << grid[i + 1][j][c];
            if (j + 1 < kSteps && grid[i][j + 1][c] < grid[i][j][c])
              ADD_FAILURE() << major.SchoolCode << "/" << major.MajorCode << " "
                            << major.PrivateRulesEnrollProbability << " "
                            << major.PrivateProbabilityOperator << ": cultural " << culturalAt(j)
                            << " -> " << culturalAt(j + 1) << " at professional "
                            << professionalAt(i) << " gives " << grid[i][j][c] << " -> "
                            << grid[i][j + 1][c];
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 1000000u);
}

}  // namespace
