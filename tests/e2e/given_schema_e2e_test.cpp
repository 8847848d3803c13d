// The service on a database it did not make: the documented tables with primary keys only
// (tests/fixtures/documented_tables.sql), in a database of the test's own. Every feature must
// work there, only slower; `schema check` says which recommended indexes are missing,
// `schema upgrade` makes them, and the engine then computes exactly the same rows. A missing
// column stops the start-up with one line naming it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "record/json_value.hpp"
#include "support/admin_tool.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::RunAdmin;
using test_support::ShellQuoted;
using test_support::ToolRun;

namespace fs = std::filesystem;
using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::admissions::ZqSchoolMajor;
using test_support::ServiceProcess;

// The account is created with this phone, and Login then sends the phone, not the user name, as
// the log-in name. Both must stay the same value or the log-in finds no account.
constexpr const char* kPhone = "19911112222";
constexpr const char* kPassword = "given-schema-pass";
// The category 美术类 and the class 文科 match every plan made by Seed, and the scores 228 and 480 are
// the ones its admission lines are placed around. Changing them here shifts which plans the
// student can reach.
constexpr const char* kScoreBody =
    R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
    R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
    R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":480,)"
    R"("EnglishScore":100,"ChineseScore":100,"Province":"北京"})";

// The suffix keeps the test away from the suite's own tables, since SetUp and TearDown drop this
// database whole. Two runs at once on the same configuration would drop each other's database.
std::string DatabaseName() {
  return test_support::TestConfig().Database.Database + "_given";
}

// The fixture's statements, one at a time (none of them holds a ';' of its own).
std::vector<std::string> FixtureStatements() {
  const std::string text = test_support::ReadFileText(fs::path(test_support::SourceDir()) /
                                                      "tests/fixtures/documented_tables.sql");
  std::vector<std::string> out;
  std::string statement;
  std::istringstream in(text);
  // A statement ends only at a line whose last character is ';', so a blank after the ';' would
  // glue the next statement on. Comment lines are skipped only when "--" starts the line, and text
  // after the last ';' is not returned.
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("--")) continue;
    statement += line + "\n";
    if (line.ends_with(";")) {
      out.push_back(statement);
      statement.clear();
    }
  }
  return out;
}

// The given database: made afresh from the fixture, then the admissions rows of one school.
class GivenSchemaE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // This connection stays on the suite's configured database, because the other one can be
    // opened only once its database exists. It also does the final drop.
    auto admin = test_support::OpenTestDatabase();
    ASSERT_TRUE(admin.ok()) << admin.error().message;
    main_ = std::move(admin).value();
    const std::string quoted = "`" + DatabaseName() + "`";
    // A run that was killed before TearDown leaves its database behind, and the CREATE below would
    // then fail.
    ASSERT_TRUE(main_->exec("DROP DATABASE IF EXISTS " + quoted).ok());
    auto made = main_->exec("CREATE DATABASE " + quoted +
                            " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
    ASSERT_TRUE(made.ok()) << made.error().message;
    auto opened =
        test_support::OpenTestDatabase([](db::Options& o) { o.database = DatabaseName(); });
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    given_ = std::move(opened).value();
    const auto statements = FixtureStatements();
    // The exact count catches a fixture that was split wrongly or that gained or lost a table.
    // Adding a table to the fixture means raising this number.
    ASSERT_EQ(statements.size(), 12u) << "SET NAMES and the eleven tables";
    for (const auto& sql : statements) {
      auto r = given_->exec(sql);
      ASSERT_TRUE(r.ok()) << r.error().message << "\n" << sql;
    }
    // An ASSERT inside Seed returns only from Seed, so it stays the last step here. GoogleTest
    // still sees the fatal failure and skips the test body.
    Seed();
  }

  // GoogleTest calls this even when SetUp stopped half way, so either connection may still be
  // null. The one using the database is closed before the database is dropped.
  void TearDown() override {
    if (given_) given_->close();
    if (main_) (void)main_->exec("DROP DATABASE IF EXISTS `" + DatabaseName() + "`");
  }

  // Six plans of one school whose history puts the student (228/480) in every band.
  void Seed() {
    ASSERT_TRUE(given_
                    ->exec("INSERT INTO zq_school (id, school_name, province, school_nature) "
                           "VALUES ('given-school', '给定学院', '北京', '公办')")
                    .ok());
    ASSERT_TRUE(given_
                    ->exec("INSERT INTO zq_school_child (id, school_id, school_name, school_code) "
                           "VALUES ('given-child', 'given-school', '给定学院', 'GIVEN1')")
                    .ok());
    // Measured against the professional score 228, the lines lie 28 and 18 below it, level with
    // it, then 12, 28 and 72 above it. Several expectations in the tests count on exactly six
    // plans.
    const double lines[] = {200, 210, 228, 240, 256, 300};
    for (int i = 0; i < 6; ++i) {
      // The codes run from G0 to G5, and the enrollment code puts an E in front, as in EG2. The
      // explain request and the export check name these codes literally.
      const std::string code = "G" + std::to_string(i);
      ZqSchoolMajor plan;
      plan.ID = "given-plan-" + code;
      plan.SchoolCode = "GIVEN1";
      plan.SchoolName = "给定学院";
      plan.MajorCode = code;
      plan.MajorName = "专业" + code;
      plan.MajorType = "美术类";
      plan.Category = "文科";
      plan.Batch = "本科";
      plan.PlanNum = 3;
      plan.State = "1";
      plan.EnrollmentCode = "E" + code;
      plan.RulesEnrollProbability = "文过专排";
      plan.PrivateRulesEnrollProbability = "文过专排";
      auto inserted = db::Insert(*given_, ZqSchoolMajor::TableName(), plan);
      ASSERT_TRUE(inserted.ok()) << inserted.error().message;
      // Two years for each of six plans give the 12 history rows that the import test counts. Both
      // years carry the same admission line, so a plan's history shows no trend.
      for (const char* year : {"2025", "2024"}) {
        ZqHistoryMajorEnroll h;
        h.ID = "given-hist-" + code + "-" + year;
        h.SchoolCode = "GIVEN1";
        h.SchoolName = "给定学院";
        h.MajorCode = code;
        h.MajorName = plan.MajorName;
        h.MajorType = "美术类";
        h.Category = "文科";
        h.Batch = "本科";
        h.Year = year;
        h.EnrollmentCode = plan.EnrollmentCode;
        h.RulesEnrollProbability = "文过专排";
        // The weights are 0 for 文 and 1 for 专, so for this student the sum is 480*0 + 228*1 = 228,
        // directly comparable with the admission lines above.
        h.ProbabilityOperator = "文*0+专*1";
        h.AdmissionLine = lines[i];
        h.ControlLine = 200;
        auto r = db::Insert(*given_, ZqHistoryMajorEnroll::TableName(), h);
        ASSERT_TRUE(r.ok()) << r.error().message;
      }
    }
    // The only control line is for 2026, a year later than the newest history. The student is over
    // both of its scores, 480 against 430 and 228 against 200.
    ZqHistoryScoreControlLine line;
    line.ID = "given-line-2026";
    line.Year = "2026";
    line.ProfessionalCategory = "美术类";
    line.Category = "文科";
    line.Batch = "本科";
    line.CulturalScore = 430;
    line.SpecialScore = 200;
    auto r = db::Insert(*given_, ZqHistoryScoreControlLine::TableName(), line);
    ASSERT_TRUE(r.ok()) << r.error().message;
  }

  // The calculation rows of a score, as comparable tuples.
  using Row = std::tuple<std::string, std::string, std::string, std::string, std::string>;
  // A multiset ignores the order in which rows come back but still notices a row written twice.
  // The score id only filters and is not part of the tuple, so the rows of two different saves can
  // compare equal.
  std::multiset<Row> RowsOf(const std::string& scoreId) const {
    std::multiset<Row> rows;
    // The numbers are cast to text by the database, so the comparison is exact and needs no
    // floating-point tolerance. A NULL probability becomes the word NULL, which keeps it apart
    // from an empty text.
    auto rs = given_->query(
        "SELECT school_code, major_code, enrollment_code, CAST(enroll_probability AS CHAR), "
        "CAST(student_converted_score AS CHAR) FROM zq_calculation_major_2025_2 "
        "WHERE score_id = ?",
        {scoreId});
    EXPECT_TRUE(rs.ok()) << rs.error().message;
    // The failure is already recorded, and the empty set makes the callers' checks for six rows
    // fail as well.
    if (!rs) return rows;
    for (const auto& r : rs->rows)
      rows.emplace(r[0].value_or(""), r[1].value_or(""), r[2].value_or(""), r[3].value_or("NULL"),
                   r[4].value_or(""));
    return rows;
  }

  std::unique_ptr<db::Database> main_;
  std::unique_ptr<db::Database> given_;
};

// The raw text is kept beside the parsed body for failure messages, for answers that are not JSON
// and for comparing a whole answer literally.
struct Answer {
  int status = 0;
  std::string raw;
  record::JsonValue body;

  // Walks one key per step and gives null as soon as a key is absent or a value on the way is not
  // an object. The pointer leads into this Answer's body, so it must not outlive the Answer.
  [[nodiscard]] const record::JsonValue* at(std::initializer_list<std::string_view> path) const {
    const record::JsonValue* v = &body;
    for (const auto key : path) {
      if (v == nullptr || !v->isObject()) return nullptr;
      v = v->find(key);
    }
    return v;
  }
  // An absent value, a value of another type and a real empty string all come back as "". Callers
  // therefore check ids and tokens for emptiness before using them.
  [[nodiscard]] std::string text(std::initializer_list<std::string_view> path) const {
    const auto* v = at(path);
    return v != nullptr && v->isString() ? v->asString() : "";
  }
};

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << a.status << " " << a.raw.substr(0, 600);
}

// An empty token sends no Authorization header at all, which the log-in and the 401 check rely on.
// The content type is likewise sent only when there is a body.
Answer Call(const ServiceProcess& service, const std::string& method, const std::string& target,
            const std::string& token, const std::string& body = "") {
  test_support::HeaderList headers;
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
  const auto res = service.call(method, target, headers, body);
  Answer a{res.status, res.body, {}};
  // An answer that is not JSON leaves the body at its default instead of failing here, so the
  // caller still sees the status and the raw text.
  if (auto parsed = record::ParseJson(res.body)) a.body = std::move(parsed).value();
  return a;
}

// EXPECT records a refused log-in but does not stop the test. The result is then an empty token.
std::string Login(const ServiceProcess& service) {
  const auto login =
      Call(service, "POST", "/api/user/auth/login", "",
           std::string(R"({"username":")") + kPhone + R"(","password":")" + kPassword + R"("})");
  EXPECT_EQ(login.status, 200) << login;
  return login.text({"data", "token"});
}

std::string Save(const ServiceProcess& service, const std::string& token) {
  const auto saved = Call(service, "POST", "/api/user/score/save-score", token, kScoreBody);
  EXPECT_EQ(saved.status, 200) << saved;
  return saved.text({"data", "id"});
}

ServiceProcess StartOnGiven() {
  return ServiceProcess({.overrides = {{"database.database", DatabaseName()}}});
}

TEST_F(GivenSchemaE2E, EveryFeatureWorksWithoutIndexesAndUpgradeKeepsTheRows) {
  // These outlive the inner block, which ends the first service process before a second one starts
  // on the upgraded database. The rows computed without indexes are compared with the new ones at
  // the very end.
  std::string firstScore;
  std::multiset<Row> firstRows;
  {
    ServiceProcess service = StartOnGiven();
    EXPECT_TRUE(service.waitForLog("数据库缺少推荐索引 idx_history_school_type_year"))
        << service.htmlLog();
    const auto ready = service.get("/readyz");
    // Missing indexes are named in the readiness answer but do not make the service unready, so
    // the status stays 200.
    EXPECT_EQ(ready.status, 200) << ready.body;
    EXPECT_NE(ready.body.find(R"("schema":"missing_indexes")"), std::string::npos) << ready.body;

    const auto created =
        RunAdmin(service, std::string("create-user --username given-student --phone ") + kPhone,
                 std::string(kPassword) + "\n");
    ASSERT_EQ(created.status, 0) << created.out;
    // Rights follow the user name: a second account of the name is refused.
    const auto twin =
        RunAdmin(service, "create-user --username given-student", std::string(kPassword) + "\n");
    EXPECT_EQ(twin.status, 1) << twin.out;
    EXPECT_NE(twin.out.find("用户名已存在"), std::string::npos) << twin.out;
    const std::string token = Login(service);
    ASSERT_FALSE(token.empty());

    firstScore = Save(service, token);
    ASSERT_FALSE(firstScore.empty());
    firstRows = RowsOf(firstScore);
    // One row per plan, not one per year of history: the 12 history rows still give six results.
    ASSERT_EQ(firstRows.size(), 6u);

    const auto list = Call(service, "GET", "/api/user/major/list?size=10", token);
    ASSERT_EQ(list.status, 200) << list;
    const auto* items = list.at({"data", "list", "items"});
    ASSERT_NE(items, nullptr) << list;
    ASSERT_EQ(items->asArray().size(), 6u) << list;
    for (const auto& row : items->asArray()) {
      const auto* history = row.find("historyMajorEnrollMap");
      // The pointer is dereferenced on the next line, so a missing key has to end the test here.
      ASSERT_NE(history, nullptr) << list;
      EXPECT_TRUE(history->isObject() && !history->asObject().empty())
          << "history lost on a database without indexes: " << list;
    }

    // G2 is the plan whose line of 228 equals the student's professional score. The three codes
    // together name the plan.
    const auto explain = Call(service, "GET",
                              "/api/user/major/explain?schoolCode=GIVEN1&majorCode=G2&"
                              "enrollmentCode=EG2",
                              token);
    EXPECT_EQ(explain.status, 200) << explain;
    const auto simulate =
        Call(service, "POST", "/api/user/score/simulate?size=3", token, kScoreBody);
    EXPECT_EQ(simulate.status, 200) << simulate;
    const auto exported = service.call("GET", "/api/user/major/export?format=csv",
                                       {{"Authorization", "Bearer " + token}});
    EXPECT_EQ(exported.status, 200) << exported.body.substr(0, 300);
    EXPECT_NE(exported.body.find("GIVEN1"), std::string::npos);
    const auto form = Call(service, "POST", "/api/user/volunteer/generate", token,
                           R"({"volunteerName":"给定","counts":{"risky":1,"stable":1,"safe":1}})");
    EXPECT_EQ(form.status, 200) << form;
    // Its odds and its check, which files it, on tables without the newer data.
    const std::string formID = form.text({"data", "id"});
    const auto odds = Call(service, "GET", "/api/user/volunteer/" + formID + "/odds", token);
    EXPECT_EQ(odds.status, 200) << odds;
    EXPECT_EQ(odds.text({"data", "formRule"}), "平行") << odds;
    EXPECT_EQ(Call(service, "GET", "/api/user/volunteer/" + formID + "/check", token).status, 200);

    // The yearly data: export the history, import one of its rows again as a 2023 line.
    const fs::path csv = service.dir() / "history.csv";
    const auto out = RunAdmin(service, "export history " + ShellQuoted(csv.string()));
    ASSERT_EQ(out.status, 0) << out.out;
    std::istringstream exportedRows(test_support::ReadFileText(csv));
    std::string header;
    std::string row;
    std::getline(exportedRows, header);
    std::getline(exportedRows, row);
    // The edits below depend on the first data row being G0 of 2024. If either search text were
    // absent, replace would throw on the npos position.
    ASSERT_TRUE(row.starts_with("given-hist-G0-2024,")) << row;
    // The year changes in the id as well as in its own column. With only the column changed, the
    // id would repeat that of the 2024 row, which is still in the table and is its primary key.
    row.replace(row.find("-2024,"), 6, "-2023,");
    row.replace(row.find(",2024,"), 6, ",2023,");
    const fs::path older = service.dir() / "history-2023.csv";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the import reads it.
    std::ofstream(older) << header << "\n" << row << "\n";
    const auto in =
        RunAdmin(service, "import history " + ShellQuoted(older.string()) + " --replace-year 2023");
    EXPECT_EQ(in.status, 0) << in.out;
    EXPECT_NE(in.out.find("1 rows imported"), std::string::npos) << in.out;
    // A year that is empty (an unset shell variable) or malformed replaces nothing and writes
    // nothing, rather than appending the file a second time.
    for (const std::string year : {"''", "20x5", "2025-"}) {
      const auto refused = RunAdmin(
          service, "import history " + ShellQuoted(older.string()) + " --replace-year " + year);
      // Status 2 marks a refused argument, unlike the 1 given for the duplicate user name above.
      EXPECT_EQ(refused.status, 2) << year << ": " << refused.out;
      EXPECT_NE(refused.out.find("--replace-year needs a four-digit year"), std::string::npos)
          << refused.out;
    }
    auto historyRows = given_->query("SELECT COUNT(*) FROM zq_history_major_enroll");
    ASSERT_TRUE(historyRows.ok());
    // This also proves that the three refused imports added nothing, since each of them would have
    // raised the count to 14 or more.
    EXPECT_EQ(historyRows->rows[0][0].value_or(""), "13") << "12 seeded, one imported";

    // A twin made before names were kept unique (by another system, by hand) is reported, not
    // changed.
    ASSERT_TRUE(given_
                    ->exec("INSERT INTO sys_user (id, username, del_flag) VALUES "
                           "('given-twin', 'given-student', 0)")
                    .ok());
    // Status 3 stands for a database that works but lacks recommended indexes. A missing column
    // gives 1, as the last test shows.
    const auto check = RunAdmin(service, "schema check");
    EXPECT_EQ(check.status, 3) << check.out;
    EXPECT_NE(check.out.find("用户名重复: given-student 有 2 个账号"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("数据库缺少推荐索引 idx_calc_score_rank"), std::string::npos)
        << check.out;
    const auto dry = RunAdmin(service, "schema upgrade --dry-run");
    EXPECT_EQ(dry.status, 0) << dry.out;
    // The check is repeated because the dry run's own status of 0 would not reveal that it had
    // altered something.
    EXPECT_EQ(RunAdmin(service, "schema check").status, 3) << "a dry run changed the database";
    const auto upgrade = RunAdmin(service, "schema upgrade");
    EXPECT_EQ(upgrade.status, 0) << upgrade.out;
    EXPECT_NE(upgrade.out.find("ALTER TABLE `zq_history_major_enroll` ADD INDEX "
                               "`idx_history_school_type_year`"),
              std::string::npos)
        << upgrade.out;
    const auto again = RunAdmin(service, "schema check");
    // The twin account is still in the table at this point, so a repeated user name alone does not
    // keep the status from being 0.
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("数据库结构检查通过"), std::string::npos) << again.out;
    EXPECT_EQ(RunAdmin(service, "schema upgrade").out.find("ALTER"), std::string::npos)
        << "a second upgrade has nothing to do";
  }

  // A fresh start sees the indexes (and names them in its statements): the same rows.
  ServiceProcess service = StartOnGiven();
  EXPECT_NE(service.get("/readyz").body.find(R"("schema":"ok")"), std::string::npos);
  const std::string token = Login(service);
  const std::string second = Save(service, token);
  ASSERT_FALSE(second.empty());
  // A new id makes sure that the comparison below reads rows computed by this save and not the
  // first save's rows again.
  EXPECT_NE(second, firstScore);
  EXPECT_EQ(RowsOf(second), firstRows);
}

// Provinces switched on over a database without the exam_province columns: a score of another
// province than the home one still reads every row, and no province is listed.
TEST_F(GivenSchemaE2E, ProvincesOnWithoutTheirColumnsChangeNothing) {
  // The home province is 江苏 while the score body says 北京, so a filter by province would have
  // something to exclude. All six plans must still appear.
  ServiceProcess service(
      {.overrides = {{"database.database", DatabaseName()}, {"season.home_province", "江苏"}}});
  // Without a token the answer is 401, so the list of provinces is open only to a session even
  // when it would be empty.
  EXPECT_EQ(Call(service, "GET", "/api/user/provinces", "").status, 401);
  const auto created =
      RunAdmin(service, std::string("create-user --username given-student --phone ") + kPhone,
               std::string(kPassword) + "\n");
  ASSERT_EQ(created.status, 0) << created.out;
  const std::string token = Login(service);
  ASSERT_FALSE(token.empty());

  const std::string score = Save(service, token);  // Province 北京
  ASSERT_FALSE(score.empty());
  EXPECT_EQ(RowsOf(score).size(), 6u);
  const auto list = Call(service, "GET", "/api/user/major/list?size=10", token);
  ASSERT_EQ(list.status, 200) << list;
  const auto* items = list.at({"data", "list", "items"});
  ASSERT_TRUE(items != nullptr && items->isArray()) << list;
  EXPECT_EQ(items->asArray().size(), 6u) << list;
  for (const auto& row : items->asArray()) {
    const auto* history = row.find("historyMajorEnrollMap");
    EXPECT_TRUE(history != nullptr && history->isObject() && !history->asObject().empty()) << list;
  }
  const auto provinces = Call(service, "GET", "/api/user/provinces", token);
  ASSERT_EQ(provinces.status, 200) << provinces;
  // The whole text is compared, so the empty list must arrive as [] with a total of 0, and the
  // order of the keys counts too.
  EXPECT_EQ(provinces.raw, R"({"code":200,"message":"success","data":{"items":[],"total":0}})");
}

TEST_F(GivenSchemaE2E, AMissingColumnStopsTheStartUpNamingIt) {
  // The column has to go before the process starts, because the structure is checked at start-up.
  ASSERT_TRUE(given_->exec("ALTER TABLE zq_user_score DROP COLUMN calculation_table_name").ok());
  // This process is expected to exit before it listens, so waiting for its port would never
  // succeed.
  ServiceProcess service(
      {.overrides = {{"database.database", DatabaseName()}}, .waitUntilListening = false});
  const auto exited = service.waitForExit(std::chrono::seconds(20));
  // The optional is dereferenced on the next line, so a process still running after 20 seconds
  // ends the test here.
  ASSERT_TRUE(exited.has_value()) << "still running";
  EXPECT_TRUE(exited->exitedWith(1)) << *exited;
  EXPECT_NE(service.stderrText().find("数据库结构不符: 表 zq_user_score 缺少列 "
                                      "calculation_table_name"),
            std::string::npos)
      << service.stderrText();

  // The tool is run with the same service object although its process has exited. It must report
  // the same missing column by itself, with status 1 and not the 3 used for missing indexes.
  const auto check = RunAdmin(service, "schema check");
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("表 zq_user_score 缺少列 calculation_table_name"), std::string::npos)
      << check.out;
}

}  // namespace
