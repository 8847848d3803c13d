// The province data through the yearly CSV import and export against the real test MariaDB:
// the province rules (their check per line, one rule per key, replacement by year), the plans',
// history's and control lines' exam provinces, subject requirements and group codes, Chinese
// headers, and a database without the new table and columns, where nothing names them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/id_utils.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/season_data_service.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "record/codec.hpp"
#include "support/documented_database.hpp"
#include "support/test_env.hpp"

namespace {

namespace adm = modules::admissions;
using adm::DataSet;
using adm::ImportOptions;
using adm::SeasonDataService;

// The last test compares the whole error message of both the import and the export with this text,
// so one changed character in either place fails it.
constexpr const char* kMissingTable =
    "数据库缺少可选表 zq_province_rule，请先运行 artadvisor-admin schema upgrade";
// A year of its own: replacing it touches only this file's rules.
constexpr const char* kYear = "2098";

// Sets the year alone. Without a province the replacement covers the year's rows of whatever
// province; a test that wants one province's rows sets `options.province` on the result.
ImportOptions Replacing(const std::string& year) {
  ImportOptions options;
  options.replaceYear = year;
  return options;
}

// The header and the lines of an export that hold `marker` (other tests' rows may be there).
std::string LinesWith(const std::string& csv, const std::string& marker) {
  // The header is kept without looking for the marker, because the result is imported again and
  // needs its column names. Lines are split at each "\n", so a quoted cell with a line break
  // inside would be torn apart; the rows written by these tests have none.
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  std::string out = line + "\n";
  while (std::getline(in, line))
    if (line.find(marker) != std::string::npos) out += line + "\n";
  return out;
}

// Stops at "\r" as well as "\n", so a CRLF export compares equal to a plain string. With neither
// present, find_first_of gives npos and substr returns the whole text.
std::string FirstLine(const std::string& csv) {
  return csv.substr(0, csv.find_first_of("\r\n"));
}

// Each test gets its own connection and its own random suffix. Rows are written under that suffix,
// read back by it and deleted by it, so leftovers of other runs in the shared test database don't
// enter the comparisons.
class ProvinceDataImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    db_ = std::move(opened).value();
    // Eight characters of a fresh UUID keep the markers short while setting runs apart. Both
    // `province_` and Marker() are built from them, so this must come before any row is written.
    run_ = common::NewUUID().substr(0, 8);
    province_ = "导入省" + run_;
  }
  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp, and then no database was opened.
    if (!db_) return;
    // The table is optional, so it is asked for before it is named. Deleting by year as well as by
    // province also removes the "其他" + province_ rule of the replacement test, which the province
    // comparison would miss. A rule left behind in that year would raise the `replaced` counts of
    // later tests.
    if (adm::ProvinceRuleMapper::Available(*db_))
      (void)db_->exec("DELETE FROM zq_province_rule WHERE province = ? OR year = ?",
                      {province_, std::string(kYear)});
    (void)db_->exec("DELETE FROM zq_school_major WHERE school_code = ?", {Marker()});
    (void)db_->exec("DELETE FROM zq_history_major_enroll WHERE school_code = ?", {Marker()});
    (void)db_->exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                    {Marker()});
  }

  // What the tests of the new data need of the test database (a minimal one lacks it).
  [[nodiscard]] bool HasRuleTable() const { return adm::ProvinceRuleMapper::Available(*db_); }
  // One table without the column is enough to answer false: the tests that ask go through plans,
  // history and control lines together.
  [[nodiscard]] bool HasProvinceColumns() const {
    for (const char* table :
         {"zq_school_major", "zq_history_major_enroll", "zq_history_score_control_line"})
      if (!db_->hasColumn(table, "exam_province")) return false;
    return true;
  }

  // The school code (or category) this run's plans, history and control lines carry.
  std::string Marker() const { return "IMP-" + run_; }

  // Reads the records whose column `where` equals `value`. The column name is pasted into the SQL,
  // so it must be a literal from the tests; the value is bound. Ordering by id gives two reads of
  // the same rows the same order, which the JSON comparison in ExpectRoundTrip depends on.
  template <typename T>
  std::vector<T> Rows(const std::string& where, const std::string& value) const {
    auto rs = db_->query(
        "SELECT * FROM " + std::string(T::TableName()) + " WHERE " + where + " = ? ORDER BY id",
        {value});
    // ASSERT_* can't be used in a function that returns a value, so a failed query is recorded
    // here and an empty vector returned, which the callers' size checks then catch too.
    EXPECT_TRUE(rs.ok()) << (rs.ok() ? "" : rs.error().message);
    if (!rs) return {};
    return db::ReadRecords<T>(*rs).value();
  }
  std::vector<adm::ZqProvinceRule> Rules() const {
    return Rows<adm::ZqProvinceRule>("province", province_);
  }

  // Turns the rows into one string, so that a single EXPECT_EQ compares all the fields the codec
  // writes and a failure prints both sides.
  template <typename T>
  static std::string Json(const std::vector<T>& rows) {
    return record::ToJson(rows);
  }

  // Exports the set, removes this run's rows, imports the export's rows of this run again and
  // expects the rows as they were.
  template <typename T>
  void ExpectRoundTrip(DataSet set, const std::string& where, const std::string& value,
                       bool labels) {
    // The helper runs for several tables and both header styles; the trace says which call a
    // failure belongs to. A fatal assertion in here leaves only the helper, not the calling test.
    SCOPED_TRACE(std::string(T::TableName()) + (labels ? " with Chinese labels" : ""));
    const SeasonDataService service(*db_);
    const auto before = Rows<T>(where, value);
    // With no rows to begin with, the comparison at the end would hold without having tested
    // anything.
    ASSERT_FALSE(before.empty());
    adm::ExportOptions options;
    options.labels = labels;
    const auto exported = service.Export(set, options);
    ASSERT_TRUE(exported.ok()) << exported.error().message;
    // The rows have to go first: the import below replaces nothing, so it would meet the very rows
    // it is about to add. If that import fails they stay deleted, and a later call on the same set
    // stops at its check for an empty start.
    ASSERT_TRUE(db_->exec("DELETE FROM " + std::string(T::TableName()) + " WHERE " + where + " = ?",
                          {value})
                    .ok());
    // `value` serves as the marker too: it is the content of the column the rows were selected by,
    // so it appears in each of their lines.
    const auto again = service.Import(set, LinesWith(*exported, value), {});
    ASSERT_TRUE(again.ok()) << again.error().message;
    ASSERT_TRUE(again->problems.empty()) << again->problems.front();
    EXPECT_EQ(again->rows, before.size());
    // The count alone would miss a changed cell. Comparing the JSON also covers cells that were
    // empty, which must come back as they were and not as some other default.
    EXPECT_EQ(Json(Rows<T>(where, value)), Json(before));
  }

  std::unique_ptr<db::Database> db_;
  std::string run_;
  std::string province_;
};

TEST_F(ProvinceDataImportTest, RulesRoundTripThroughExportAndImportByKeysAndByLabels) {
  if (!HasRuleTable()) GTEST_SKIP() << "no zq_province_rule (documented tables only)";
  const SeasonDataService service(*db_);
  // The three rows differ on purpose. The first quotes a tie-break list that itself contains
  // commas, the second leaves the tie-break and creator empty, and the third leaves an empty
  // number (cultureFull) and an empty text (formUnit) for the checks below.
  const std::string csv =
      "province,year,majorType,trackSystem,cultureWeight,professionalWeight,cultureFull,"
      "professionalFull,scaleTo,roundDigits,tieBreak,formUnit,maxEntries,formRule,createBy\n" +
      province_ + "," + kYear +
      ",美术与设计类,3+1+2,0.5,0.5,750,300,750,2,\"文化,专业,语文,外语\",院校专业组,40,平行,"
      "管理员\n" +
      province_ + "," + kYear + ",播音与主持类,3+1+2,0.7,0.3,750,300,750,0,,院校专业组,40,平行,\n" +
      province_ + "," + kYear + ",音乐类,文理,0,1,,150,100,1,专业,,0,顺序,\n";
  const auto imported = service.Import(DataSet::ProvinceRules, csv, {});
  ASSERT_TRUE(imported.ok()) << imported.error().message;
  ASSERT_TRUE(imported->problems.empty()) << imported->problems.front();
  EXPECT_EQ(imported->rows, 3u);
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 3u);
  for (const auto& rule : rules) {
    // The file has neither an id nor a creation time, so the import must supply both; 36 is the
    // length of a UUID written with its hyphens.
    EXPECT_EQ(rule.ID.size(), 36u);
    EXPECT_FALSE(rule.CreateTime.isZero());
    if (rule.MajorType == "美术与设计类") {
      EXPECT_EQ(rule.TieBreak, "文化,专业,语文,外语");
      EXPECT_EQ(rule.RoundDigits, 2);
      EXPECT_EQ(rule.CreateBy, "管理员");
    }
    if (rule.MajorType == "音乐类") {
      // Empty cells end differently by column: cultureFull becomes 750, while formUnit stays an
      // empty string. The given scaleTo of 100 must not be overridden.
      EXPECT_DOUBLE_EQ(rule.CultureFull, 750) << "an empty cell takes the insert default";
      EXPECT_DOUBLE_EQ(rule.ScaleTo, 100);
      EXPECT_EQ(rule.FormUnit, "");
    }
  }

  // The second trip starts from the rows the first one imported, so an error in the first can show
  // up in either.
  ExpectRoundTrip<adm::ZqProvinceRule>(DataSet::ProvinceRules, "province", province_, false);
  ExpectRoundTrip<adm::ZqProvinceRule>(DataSet::ProvinceRules, "province", province_, true);
  const auto labelled = service.Export(DataSet::ProvinceRules, {.labels = true});
  ASSERT_TRUE(labelled.ok());
  // Compares the complete line, so adding, renaming or moving a column of the rule export means
  // changing this text too.
  EXPECT_EQ(FirstLine(*labelled),
            "id,省份,年份,专业类别,科类制度,文化成绩权重,专业成绩权重,文化满分,专业满分,"
            "综合分满分,综合分保留小数位数,同分排序,志愿单位,志愿数上限,投档规则,创建人,创建时间,"
            "修改人,修改时间");
}

TEST_F(ProvinceDataImportTest, RuleProblemsCarryTheirLineAndNothingIsWritten) {
  if (!HasRuleTable()) GTEST_SKIP() << "no zq_province_rule (documented tables only)";
  const SeasonDataService service(*db_);
  // The header uses Chinese labels, yet the problems expected below name the columns by their
  // English keys, such as trackSystem.
  const std::string header =
      "省份,年份,专业类别,科类制度,文化成绩权重,专业成绩权重,专业满分,综合分保留小数位数\n";
  // `rest` holds the cells after the category: track system, the two weights, the professional
  // full mark and the rounding digits. Province and year are fixed, which is why the line with the
  // year 26 is written out by hand below.
  const auto row = [&](const std::string& category, const std::string& rest) {
    return province_ + "," + kYear + "," + category + "," + rest + "\n";
  };
  // This rule has two uses: it must survive the refused file that follows, and it is the kept rule
  // that the second file clashes with.
  const auto seeded = service.Import(DataSet::ProvinceRules,
                                     header + row("美术与设计类", "3+1+2,0.5,0.5,300,2"), {});
  ASSERT_TRUE(seeded.ok() && seeded->problems.empty());

  const auto outcome = service.Import(DataSet::ProvinceRules,
                                      header + row("舞蹈类", "3+1+2,0.5,0.5,300,0") +  // line 2
                                          row("音乐类", "新高考,0.5,0.5,300,0") +      // line 3
                                          row("舞蹈类", "3+1+2,0.5,0.5,300,0") +       // line 4
                                          row("表演类", "3+1+2,0.5,0.5,0,0") +         // line 5
                                          row("书法类", "3+1+2,0.5,0.5,300,9") +       // line 6
                                          province_ + ",26,书法类,3+1+2,0.5,0.5,300,0\n" +  // 7
                                          row("", "3+1+2,0.5,0.5,300,0"),  // line 8
                                      {});
  // Bad rows are not an error of the call: the result is ok and carries the problems, so a caller
  // has to look at both.
  ASSERT_TRUE(outcome.ok()) << outcome.error().message;
  EXPECT_EQ(outcome->problems, (std::vector<std::string>{
                                   "line 3: trackSystem必须是文理、3+1+2或3+3",
                                   "line 4: " + province_ + " " + kYear + " 舞蹈类 repeats line 2",
                                   "line 5: professionalFull必须大于0(professionalWeight大于0时)",
                                   "line 6: roundDigits必须在0-4之间",
                                   "line 7: year必须是四位数字的年份，如 2026",
                                   "line 8: majorType不能为空",
                               }));
  ASSERT_EQ(Rules().size(), 1u);

  // A file fine on its own whose key a kept rule has: refused by line; replacing the year
  // removes that rule first.
  const std::string again =
      header + row("舞蹈类", "3+1+2,0.5,0.5,300,0") + row("美术与设计类", "3+1+2,0.4,0.6,300,2");
  const auto clash = service.Import(DataSet::ProvinceRules, again, {});
  ASSERT_TRUE(clash.ok()) << clash.error().message;
  ASSERT_EQ(clash->problems.size(), 1u);
  // rfind with position 0 tests for a prefix. The message goes on with the id of the stored rule,
  // which differs from run to run.
  EXPECT_EQ(clash->problems[0].rfind("line 3: " + province_ + " " + kYear +
                                         " 美术与设计类 is in zq_province_rule already (id \"",
                                     0),
            0u)
      << clash->problems[0];
  ASSERT_EQ(Rules().size(), 1u);
  // 0.5 and not 0.4: the clash left the stored rule unchanged.
  EXPECT_DOUBLE_EQ(Rules()[0].CultureWeight, 0.5);

  const auto replaced = service.Import(DataSet::ProvinceRules, again, Replacing(kYear));
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  ASSERT_TRUE(replaced->problems.empty()) << replaced->problems.front();
  // Counts the rules removed, not those written: one seeded rule goes and two come in. The exact
  // number holds only while no other rules exist in this year.
  EXPECT_EQ(replaced->replaced, 1u);
  const auto rules = Rules();
  ASSERT_EQ(rules.size(), 2u);
  for (const auto& r : rules) {
    if (r.MajorType == "美术与设计类") {
      EXPECT_DOUBLE_EQ(r.CultureWeight, 0.4);
    }
  }
}

TEST_F(ProvinceDataImportTest, NewPlanHistoryAndLineColumnsRoundTrip) {
  if (!HasProvinceColumns()) GTEST_SKIP() << "no exam_province columns (documented tables only)";
  const SeasonDataService service(*db_);
  const std::string m = Marker();
  // The third plan leaves province, subject requirement and group code empty, so the round trips
  // below cover empty optional cells beside filled ones.
  const auto plans = service.Import(
      DataSet::Plans,
      "院校代码,专业名称,专业类别,科类,录取批次,招生省份,选科要求,院校专业组代码,计划人数\n" + m +
          ",视觉传达设计,美术与设计类,物理类,本科,江苏,物理+化学,01,12\n" + m +
          ",播音与主持艺术,播音与主持类,历史类,本科,江苏,化学或生物,02,8\n" + m +
          ",绘画,美术类,文科,本科,,,,30\n",
      {});
  ASSERT_TRUE(plans.ok()) << plans.error().message;
  ASSERT_TRUE(plans->problems.empty()) << plans->problems.front();
  const auto stored = Rows<adm::ZqSchoolMajor>("school_code", m);
  ASSERT_EQ(stored.size(), 3u);
  std::size_t withProvince = 0;
  // Rows() orders by id, which need not be the order of the file, so the plan is picked out by its
  // name. "01" must keep its leading zero, which it would lose if read as a number.
  for (const auto& p : stored) {
    if (p.MajorName == "视觉传达设计") {
      EXPECT_EQ(p.ExamProvince, "江苏");
      EXPECT_EQ(p.SubjectRequirement, "物理+化学");
      EXPECT_EQ(p.GroupCode, "01");
      EXPECT_EQ(p.PlanNum, 12);
    }
    withProvince += p.ExamProvince == "江苏" ? 1 : 0;
  }
  // Two of three: the plan with an empty cell must not be given a province on import.
  EXPECT_EQ(withProvince, 2u);

  const auto history = service.Import(
      DataSet::History,
      "year,schoolCode,majorName,majorType,category,batch,admissionLine,controlLine,examProvince\n"
      "2025," +
          m +
          ",视觉传达设计,美术与设计类,物理类,本科,562.5,480,江苏\n"
          "2025," +
          m + ",绘画,美术类,文科,本科,230,200,\n",
      {});
  ASSERT_TRUE(history.ok()) << history.error().message;
  ASSERT_TRUE(history->problems.empty()) << history->problems.front();
  // This file has no school code, so the marker goes into the professional category, the column
  // TearDown deletes by.
  const auto lines =
      service.Import(DataSet::ControlLines,
                     "年份,专业类别,科类,录取批次,文化控制线,专业控制线,招生省份\n2025," + m +
                         ",物理类,本科,480,180,江苏\n2025," + m + ",文科,本科,430,200,\n",
                     {});
  ASSERT_TRUE(lines.ok()) << lines.error().message;
  ASSERT_TRUE(lines->problems.empty()) << lines->problems.front();

  // Each call deletes and imports the same rows again, so the pass with labels works on what the
  // pass with keys has written.
  for (const bool labels : {false, true}) {
    ExpectRoundTrip<adm::ZqSchoolMajor>(DataSet::Plans, "school_code", m, labels);
    ExpectRoundTrip<adm::ZqHistoryMajorEnroll>(DataSet::History, "school_code", m, labels);
    ExpectRoundTrip<adm::ZqHistoryScoreControlLine>(DataSet::ControlLines, "professional_category",
                                                    m, labels);
  }
  const auto exported = service.Export(DataSet::Plans);
  ASSERT_TRUE(exported.ok());
  const std::string header = FirstLine(*exported);
  // The leading comma makes examProvince match as a whole column name, and the single string fixes
  // the order of the three columns.
  EXPECT_NE(header.find(",examProvince,subjectRequirement,groupCode"), std::string::npos) << header;

  // A subject requirement outside the engine's grammar is a problem of its line.
  const auto typo =
      service.Import(DataSet::Plans,
                     "schoolCode,majorName,majorType,category,batch,subjectRequirement\n" + m +
                         ",雕塑,美术与设计类,物理类,本科,物理+化学\n" + m +
                         ",书法学,书法类,物理类,本科,物理和化学\n",
                     {});
  ASSERT_TRUE(typo.ok()) << typo.error().message;
  ASSERT_EQ(typo->problems.size(), 1u);
  EXPECT_EQ(
      typo->problems[0].rfind("line 3: subjectRequirement格式有误(\"物理和化学\"不是科目)", 0), 0u)
      << typo->problems[0];
  EXPECT_EQ(Rows<adm::ZqSchoolMajor>("school_code", m).size(), 3u);
}

// --province keeps a replacement to one province's rows: a row without an exam province is the
// home province's, and a file row of another province is a problem of its line.
TEST_F(ProvinceDataImportTest, ReplacingOneProvinceKeepsTheOthersRows) {
  if (!HasRuleTable() || !HasProvinceColumns()) GTEST_SKIP() << "documented tables only";
  // The configuration is global to the process, so a copy is kept before the home province is
  // changed.
  const auto saved = config::AppConfig();
  auto cfg = saved;
  cfg.Season.HomeProvince = "北京";
  config::SetAppConfig(cfg);
  // Restores the configuration in its destructor, so it also happens when an ASSERT returns from
  // the test early. Otherwise later tests would run with this home province.
  struct Restore {
    config::AppConfigRecord saved;
    ~Restore() { config::SetAppConfig(saved); }
  } restore{saved};

  const SeasonDataService service(*db_);
  const std::string m = Marker();
  const std::string header =
      "year,professionalCategory,category,batch,culturalScore,examProvince\n";
  const auto line = [&](const std::string& score, const std::string& province) {
    return std::string(kYear) + "," + m + ",本科线,本科," + score + "," + province + "\n";
  };
  // The three starting lines cover the three cases: the home province by name (401), no province
  // at all (402) and another province (403).
  ASSERT_TRUE(service
                  .Import(DataSet::ControlLines,
                          header + line("401", "北京") + line("402", "") + line("403", "江苏"), {})
                  ->problems.empty());
  // Gives each stored line as "province:score", for example "江苏:403" or ":402". A multiset ignores
  // the order of the ids but still shows duplicates; the cast to int drops the decimals that
  // to_string would add.
  const auto scores = [&] {
    std::multiset<std::string> out;
    for (const auto& l : Rows<adm::ZqHistoryScoreControlLine>("professional_category", m))
      out.insert(l.ExamProvince + ":" + std::to_string(static_cast<int>(l.CulturalScore)));
    return out;
  };
  // With both year and province set, only the rows that match both are replaced.
  auto jiangsu = Replacing(kYear);
  jiangsu.province = "江苏";
  const auto other = service.Import(DataSet::ControlLines, header + line("410", "北京"), jiangsu);
  ASSERT_TRUE(other.ok()) << other.error().message;
  EXPECT_EQ(other->problems,
            std::vector<std::string>{
                "line 2: province \"北京\" is not the province being imported (江苏)"});
  const auto replaced =
      service.Import(DataSet::ControlLines, header + line("413", "江苏"), jiangsu);
  ASSERT_TRUE(replaced.ok()) << replaced.error().message;
  ASSERT_TRUE(replaced->problems.empty()) << replaced->problems.front();
  EXPECT_EQ(replaced->replaced, 1u);
  // Only 403 went. The line without a province stays, because it counts as Beijing's and not as
  // Jiangsu's.
  EXPECT_EQ(scores(), (std::multiset<std::string>{"北京:401", ":402", "江苏:413"}));

  auto home = Replacing(kYear);
  home.province = "北京";
  // The row's empty province counts as the home province, so it is accepted for an import limited
  // to Beijing.
  const auto homeReplaced = service.Import(DataSet::ControlLines, header + line("420", ""), home);
  ASSERT_TRUE(homeReplaced.ok()) << homeReplaced.error().message;
  ASSERT_TRUE(homeReplaced->problems.empty()) << homeReplaced->problems.front();
  EXPECT_EQ(homeReplaced->replaced, 2u) << "the home province's rows with and without its name";
  // 401 and 402 are gone, and the new line is stored with its province still empty: the import
  // doesn't fill in the home province's name.
  EXPECT_EQ(scores(), (std::multiset<std::string>{":420", "江苏:413"}));

  // The rules name their province in a column of their own.
  const std::string rules = "province,year,majorType,trackSystem\n";
  // The second province's name contains the first one's, so a replacement that matched part of a
  // name would remove both rules.
  ASSERT_TRUE(service
                  .Import(DataSet::ProvinceRules,
                          rules + province_ + "," + kYear + ",美术类,文理\n其他" + province_ + "," +
                              kYear + ",美术类,3+1+2\n",
                          {})
                  ->problems.empty());
  auto ours = Replacing(kYear);
  ours.province = province_;
  const auto rule = service.Import(DataSet::ProvinceRules,
                                   rules + province_ + "," + kYear + ",美术类,3+3\n", ours);
  ASSERT_TRUE(rule.ok()) << rule.error().message;
  ASSERT_TRUE(rule->problems.empty()) << rule->problems.front();
  EXPECT_EQ(rule->replaced, 1u);
  ASSERT_EQ(Rules().size(), 1u);
  EXPECT_EQ(Rules()[0].TrackSystem, "3+3");
  // The other province has a rule for the same year and category; it must outlive the replacement.
  EXPECT_EQ(Rows<adm::ZqProvinceRule>("province", "其他" + province_).size(), 1u);
}

// On the documented tables alone: the rule table is refused with the way out, the export leaves
// the optional columns out (and reads back), a file naming one is refused by its header.
TEST(ProvinceDataWithoutNewSchema, NothingNamesTheMissingTableOrColumns) {
  // Uses a database of its own instead of the fixture, as the shared one may already have the
  // optional table and columns.
  test_support::DocumentedDatabase documented("no_rule_import");
  ASSERT_TRUE(documented.Create().ok());
  std::vector<std::string> statements;
  // The callback collects the SQL of the statements run on this connection for the check at the
  // end. It holds a reference to `statements`, which is declared before `db` and therefore
  // outlives it.
  auto opened = documented.Open([&](const db::StatementRecord& r) { statements.push_back(r.sql); });
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  auto db = std::move(opened).value();
  const SeasonDataService service(*db);

  const auto rules = service.Import(
      DataSet::ProvinceRules, "province,year,majorType,trackSystem\n北京,2026,美术类,文理\n", {});
  // A missing table fails the call itself, unlike a missing column named in a header, which below
  // gives an ok result with problems.
  ASSERT_FALSE(rules.ok());
  EXPECT_EQ(rules.error().message, kMissingTable);
  const auto rulesOut = service.Export(DataSet::ProvinceRules);
  ASSERT_FALSE(rulesOut.ok());
  EXPECT_EQ(rulesOut.error().message, kMissingTable);

  const auto refused =
      service.Import(DataSet::Plans,
                     "schoolCode,majorName,majorType,category,batch,examProvince,groupCode\n"
                     "S1,绘画,美术类,文科,本科,江苏,01\n",
                     {});
  ASSERT_TRUE(refused.ok()) << refused.error().message;
  EXPECT_EQ(refused->problems,
            (std::vector<std::string>{
                "line 1: column \"examProvince\" is not in zq_school_major (an optional column: "
                "artadvisor-admin schema upgrade adds it)",
                "line 1: column \"groupCode\" is not in zq_school_major (an optional column: "
                "artadvisor-admin schema upgrade adds it)"}));

  // The file has a header but no rows, so the refusal can't come from a row: limiting by province
  // needs the column whatever the file contains.
  ImportOptions jiangsu;
  jiangsu.province = "江苏";
  const auto byProvince = service.Import(
      DataSet::History, "year,schoolCode,majorName,majorType,category,batch\n", jiangsu);
  ASSERT_FALSE(byProvince.ok());
  EXPECT_EQ(byProvince.error().message,
            "--province: zq_history_major_enroll has no exam_province column (artadvisor-admin "
            "schema upgrade adds it)");

  // The same plan without the optional columns is accepted. It is the one row that the export and
  // import further down carry.
  const auto plain = service.Import(
      DataSet::Plans, "院校代码,专业名称,专业类别,科类,录取批次\nS1,绘画,美术类,文科,本科\n", {});
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  ASSERT_TRUE(plain->problems.empty()) << plain->problems.front();
  for (const auto set : {DataSet::Plans, DataSet::History, DataSet::ControlLines}) {
    const auto exported = service.Export(set);
    ASSERT_TRUE(exported.ok()) << exported.error().message;
    const std::string header = FirstLine(*exported);
    for (const char* key : {"examProvince", "subjectRequirement", "groupCode"})
      EXPECT_EQ(header.find(key), std::string::npos) << header;
  }
  const auto exported = service.Export(DataSet::Plans);
  // Emptying the whole table is possible here because the database belongs to this test alone; it
  // also keeps the plan from meeting itself on import.
  ASSERT_TRUE(db->exec("DELETE FROM zq_school_major").ok());
  const auto back = service.Import(DataSet::Plans, *exported, {});
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_TRUE(back->problems.empty()) << back->problems.front();
  EXPECT_EQ(back->rows, 1u);
  // Checked last, so that it covers the imports and exports above, refused ones included. A
  // statement naming a missing table or column would be rejected by MariaDB.
  for (const auto& sql : statements) {
    EXPECT_EQ(sql.find("zq_province_rule"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("exam_province"), std::string::npos) << sql;
    EXPECT_EQ(sql.find("group_code"), std::string::npos) << sql;
  }
}

}  // namespace
