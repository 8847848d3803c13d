// The students' application forms over the real test MariaDB and Redis, through their routes in
// process behind a stand-in for the authentication guard: ownership, manual forms and their
// replacement, generation, the check, activation and deletion. Every test seeds rows under codes
// and users unique to the run and removes exactly those rows afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/forms/volunteer_controller.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "support/zip_reader.hpp"
#include "web/engine.hpp"

namespace {

using modules::admissions::ZqCalculationMajor;
using modules::admissions::ZqUserScore;
using record::JsonValue;

// Spelled out again in TearDown and in the SQL of the converted-score test, so a change of table
// must reach those statements too.
constexpr const char* kTable = "zq_calculation_major_2025_2";
// Call sends the user id in this header and the middleware in SetUp turns it into the logged-in
// user.
constexpr const char* kUserHeader = "X-Test-User";

// One recommendation to seed; `school` is a suffix of the run's school-code prefix.
struct MajorSeed {
  std::string school;
  std::string majorCode;
  // In percent. It decides the entry's band and, through AddMajors, its converted score.
  double probability = 0;
  // Empty means no minimum. A text such as 专业成绩不低于250.0分 asks for more than the 200 that
  // SaveActiveScore gives, so the student misses it.
  std::string limits{};  // the stored minimum-score text
  // The value that the majorTypeChild filter of the generation request is matched against.
  std::string typeChild{};
  // Left empty, AddMajors derives it as "E" plus the major code, so M3 gets EM3.
  std::string enrollmentCode{};
};

// One answer of the engine, held by value. `body` is filled only when the answer parses as JSON;
// for a CSV or XLSX export it stays a default value and only `raw` and `headers` are of use.
struct Reply {
  int status = 0;
  JsonValue body;
  // The exact bytes of the answer. Tests compare them before and after a request to show that
  // nothing in a form changed, without naming its fields.
  std::string raw;
  std::vector<std::pair<std::string, std::string>> headers;

  // Compares names exactly, upper and lower case included, and takes the first match. A missing
  // header and an empty one both give "".
  [[nodiscard]] std::string Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
      if (key == name) return value;
    return "";
  }

  // Gives a marker instead of failing when there is no text message, so a mismatch still prints a
  // readable comparison.
  [[nodiscard]] std::string Message() const {
    const auto* m = body.find("message");
    return m != nullptr && m->isString() ? m->asString() : "<none>";
  }
  // Needs a JSON answer with a "data" member, as the result of find is dereferenced unchecked;
  // look at the status first. The reference points into this Reply, so the Reply must be kept in a
  // variable for as long as the data is used.
  [[nodiscard]] const JsonValue& Data() const { return *body.find("data"); }
};

// Gives each test its own connections, engine, controller and run prefix. A test usually saves an
// active score, seeds recommendations for that score id, makes forms through the routes with
// MakeForm, and then reads the result through Call or straight from the tables with CountRows.
class VolunteerTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
  // TearDown. That is why `open_` is set only after both the database and Redis have answered.
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    open_ = true;
    // A "V" and eight characters of a fresh UUID. School codes, school ids and score ids start
    // with it and user names end with it, which is how TearDown finds the rows of this run.
    run_ = "V" + common::NewUUID().substr(0, 8);
    // The caller is whoever the test names in its header.
    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header(kUserHeader);
                               // Stored under the shared login key, in the place of what the
                               // authentication guard would provide, before the route's handler
                               // runs.
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    controller_ = modules::forms::NewVolunteerController(*db_, *redis_);
    controller_->RegisterRoutes(api);
  }

  // Entries go before their forms, because they are found through the forms' create_by; with the
  // forms deleted first, the subselect would match nothing and the entries would stay. Calculation
  // rows and schools are matched by the run prefix. Results are discarded so that one failed
  // statement does not keep the others from running.
  void TearDown() override {
    // Without this, a failed SetUp would lead to a null `db_` being dereferenced here.
    if (!open_) return;
    auto& db = *db_;
    // Both users are cleared in every test, whether or not the test used the second one; deleting
    // nothing is harmless. The cached score in Redis goes with the rows.
    for (const auto& user : {Student(), Other()}) {
      (void)db.exec(
          "DELETE FROM zq_volunteer_record WHERE volunteer_id IN (SELECT id FROM zq_volunteer "
          "WHERE create_by = ?)",
          {user});
      (void)db.exec("DELETE FROM zq_volunteer WHERE create_by = ?", {user});
      (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {user});
      (void)redis_->del("user:score:" + user);
    }
    (void)db.exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school WHERE id LIKE ?", {run_ + "%"});
  }

  // User names end with the run prefix rather than start with it, so their rows are removed by
  // equality on create_by and not by the LIKE patterns.
  [[nodiscard]] std::string Student() const { return "student-" + run_; }
  [[nodiscard]] std::string Other() const { return "other-" + run_; }
  // With run_ = "V12ab34cd", Code("A") is "V12ab34cdA".
  [[nodiscard]] std::string Code(const std::string& school) const { return run_ + school; }
  // With run_ = "V12ab34cd", ScoreID(2) is "V12ab34cd-score2". The prefix must stay in front,
  // since TearDown deletes calculation rows by score_id LIKE run_%.
  [[nodiscard]] std::string ScoreID(int n = 1) const { return run_ + "-score" + std::to_string(n); }

  // An active score of `user` (retiring the one before) with professional mark 200.
  void SaveActiveScore(const std::string& user, const std::string& scoreID) {
    // Every earlier score of the user goes to state '2' before the new one is inserted with "1",
    // so at most one is active. The cache key is dropped as well, or an earlier score could still
    // be served from Redis.
    ASSERT_TRUE(db_->exec("UPDATE zq_user_score SET state = '2' WHERE create_by = ?", {user}));
    (void)redis_->del("user:score:" + user);
    ZqUserScore score;
    score.ID = scoreID;
    score.CreateBy = user;
    score.State = "1";
    // This and the next field carry the same values as MajorType and Category of the rows
    // AddMajors writes, so the score and its recommendations belong together.
    score.ProfessionalCategory = "美术类";
    score.CognitioPolyclinic = "历史类";
    score.CulturalScore = 450;
    // Below the 250 that some seeds demand; raising it to 250 or more would make those limits met
    // and change the results of the check and generation tests.
    score.ProfessionalScore = 200;
    score.ChineseScore = 100;
    score.EnglishScore = 100;
    // The score names the table its recommendations are in, so this has to be the table AddMajors
    // fills.
    score.CalculationTableName = kTable;
    ASSERT_TRUE(db::Insert(*db_, ZqUserScore::TableName(), score).ok());
  }

  // Writes the school and a child row that carries the school code used by the recommendations.
  // Majors can be seeded without it: their entries then show an empty school name, as school B
  // does in the export test.
  void AddSchool(const std::string& school, const std::string& name) {
    const std::string id = Code(school) + "-school";
    ASSERT_TRUE(db_->exec("INSERT INTO zq_school (id, school_name) VALUES (?, ?)", {id, name}));
    ASSERT_TRUE(db_->exec(
        "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
        {Code(school) + "-child", id, name, Code(school)}));
  }

  // Seeds recommendations for a score id without asking whether that score was saved, which lets a
  // test add majors that belong to a score the student does not have active.
  void AddMajors(const std::string& scoreID, const std::vector<MajorSeed>& seeds) {
    std::vector<ZqCalculationMajor> rows;
    for (const auto& s : seeds) {
      ZqCalculationMajor r;
      // The id is random and lacks the run prefix; cleanup relies on ScoreID alone.
      r.ID = common::NewUUID();
      r.ScoreID = scoreID;
      r.SchoolCode = Code(s.school);
      r.MajorCode = s.majorCode;
      r.MajorName = "专业" + s.majorCode;
      r.EnrollmentCode = s.enrollmentCode.empty() ? "E" + s.majorCode : s.enrollmentCode;
      r.Category = "历史类";
      r.MajorType = "美术类";
      r.MajorTypeChild = s.typeChild;
      r.Batch = "本科";
      r.State = "1";
      r.EnrollProbability = s.probability;
      // A probability of 65 gives 565, the figure the tests expect for M3.
      r.StudentOldConvertedScore = 500 + s.probability;  // the list's converted score
      r.OtherScoreLimitation = s.limits;
      rows.push_back(std::move(r));
    }
    ASSERT_TRUE(db::InsertBatches(*db_, kTable, rows, 100).ok());
  }

  // Runs one request through the engine in process and returns a copy of the answer. The JSON
  // content type is sent only along with a body.
  Reply Call(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = "") {
    web::Request req{method, target, {{kUserHeader, user}}, body, "127.0.0.1"};
    if (!body.empty()) req.headers.emplace_back("Content-Type", "application/json");
    web::Response resp = engine_.serve(std::move(req));
    // A status of 0 means none was set, which counts as 200 here.
    Reply out{resp.status == 0 ? 200 : resp.status, JsonValue(), resp.body, resp.headers};
    // A body that is not JSON is no error: `body` keeps its default and `raw` still has the bytes.
    if (auto parsed = record::ParseJson(resp.body); parsed.ok()) out.body = std::move(*parsed);
    return out;
  }

  // {"schoolCode":…,"majorCode":…,"fctj":…} of a seeded major; the enrollment code only when given.
  [[nodiscard]] std::string EntryJson(const std::string& school, const std::string& major,
                                      int fctj = 1, const std::string& enrollment = "") const {
    // Built by plain concatenation with no escaping, so codes must not contain quotes or
    // backslashes. An fctj of 1 accepts reassignment and 0 refuses it, as the check's
    // no_reassignment advice and the export's 是 and 否 show.
    std::string out = R"({"schoolCode":")" + Code(school) + R"(","majorCode":")" + major + "\"";
    if (!enrollment.empty()) out += R"(,"enrollmentCode":")" + enrollment + "\"";
    return out + R"(,"fctj":)" + std::to_string(fctj) + "}";
  }

  static std::string Entries(const std::vector<std::string>& entries) {
    std::string out = "[";
    // The comma goes before every entry but the first, so an empty list gives a valid "[]".
    for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
    return out + "]";
  }

  // Makes a manual form of the student with these entries; its id.
  std::string MakeForm(const std::string& name, const std::vector<std::string>& entries) {
    // Goes through the real route, so the student needs an active score and each entry must be
    // among that score's recommendations. The name is inserted unescaped.
    const auto reply =
        Call(Student(), "POST", "/api/user/volunteer",
             R"({"volunteerName":")" + name + R"(","entries":)" + Entries(entries) + "}");
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string. The empty id then makes the calls that follow fail visibly.
    EXPECT_EQ(reply.status, 200) << reply.raw;
    if (reply.status != 200) return "";
    return reply.Data().find("id")->asString();
  }

  // "majorCode" of each entry of an answered form, in order.
  static std::vector<std::string> MajorsOf(const JsonValue& form) {
    std::vector<std::string> out;
    for (const auto& e : form.find("entries")->asArray())
      out.push_back(e.find("majorCode")->asString());
    return out;
  }

  // The statement takes exactly one parameter and must be a COUNT, which always yields one row
  // with a non-null number.
  std::int64_t CountRows(const std::string& sql, const std::string& arg) {
    auto rs = db_->query(sql, {arg});
    EXPECT_TRUE(rs.ok());
    // -1 can equal no real count, so a failed query also fails the caller's comparison.
    return rs.ok() ? std::stoll(*rs->rows.front().front()) : -1;
  }

  // Members are destroyed in reverse order, so the controller built from *db_ and *redis_ goes
  // before both of them. Keep the two connections declared above it.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  // True once both connections have answered; TearDown touches the database only then.
  bool open_ = false;
  std::string run_;
  web::Engine engine_;
  std::unique_ptr<modules::forms::VolunteerController> controller_;
};

// Four bands at one school, two more majors at another.
std::vector<MajorSeed> MixedSeeds() {
  // By the bands the tests expect, 95 and above is a safety (可保底), 75 and 80 are fairly stable
  // (较稳妥), 65 is a reach (可冲击) and 40 is reported as hard. M5 has a high probability but a minimum
  // of 250, which a mark of 200 misses, so probability and limit can be told apart.
  return {{"A", "M1", 95},
          {"A", "M2", 80},
          {"A", "M3", 65},
          {"A", "M4", 40},
          {"B", "M5", 97, "专业成绩不低于250.0分"},
          {"B", "M6", 75},
          {"C", "M7", 96}};
}

TEST_F(VolunteerTest, ManualFormListsItsEntriesInOrderWithTheirRecommendation) {
  SaveActiveScore(Student(), ScoreID());
  AddSchool("A", "测试美院");
  AddMajors(ScoreID(), MixedSeeds());

  // The first entry leaves out the enrollment code and still shows EM3 below, taken from its
  // recommendation. The second one states the matching code EM1 and sets fctj to 0, so both values
  // of the flag are read back.
  const auto first = MakeForm("第一张", {EntryJson("A", "M3", 1), EntryJson("A", "M1", 0, "EM1")});
  const auto reply = Call(Student(), "GET", "/api/user/volunteer/" + first);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const JsonValue& form = reply.Data();
  EXPECT_EQ(form.find("volunteerName")->asString(), "第一张");
  EXPECT_EQ(form.find("scoreId")->asString(), ScoreID());
  // "1" marks a form made by hand; the generation test expects "2".
  EXPECT_EQ(form.find("createType")->asString(), "1");
  // A new form is not in use; activation moves it to "1" and later to "2".
  EXPECT_EQ(form.find("state")->asString(), "0");
  const auto& entries = form.find("entries")->asArray();
  ASSERT_EQ(entries.size(), 2u);
  const JsonValue& e = entries[0];
  // Positions count from 1, not from 0.
  EXPECT_EQ(e.find("indexs")->asInt(), 1);
  EXPECT_EQ(e.find("schoolCode")->asString(), Code("A"));
  EXPECT_EQ(e.find("schoolName")->asString(), "测试美院");
  EXPECT_EQ(e.find("majorCode")->asString(), "M3");
  EXPECT_EQ(e.find("majorName")->asString(), "专业M3");
  EXPECT_EQ(e.find("enrollmentCode")->asString(), "EM3");
  EXPECT_EQ(e.find("batch")->asString(), "本科");
  EXPECT_EQ(e.find("enrollProbability")->asDouble(), 65);
  EXPECT_EQ(e.find("band")->asString(), "可冲击");
  EXPECT_EQ(e.find("studentConvertedScore")->asDouble(), 565);
  EXPECT_EQ(e.find("fctj")->asInt(), 1);
  EXPECT_FALSE(e.find("id")->asString().empty());
  EXPECT_EQ(entries[1].find("indexs")->asInt(), 2);
  EXPECT_EQ(entries[1].find("band")->asString(), "可保底");
  EXPECT_EQ(entries[1].find("fctj")->asInt(), 0);

  // A form with no entries is accepted, and must be listed with a count of 0 and not left out.
  const auto second = MakeForm("第二张", {});
  const auto list = Call(Student(), "GET", "/api/user/volunteer/list");
  ASSERT_EQ(list.status, 200) << list.raw;
  std::vector<std::pair<std::string, std::int64_t>> forms;
  for (const auto& f : list.Data().find("list")->asArray())
    forms.emplace_back(f.find("id")->asString(), f.find("entryCount")->asInt());
  // The newest form comes first: the empty second one, then the first with its two entries.
  EXPECT_EQ(forms, (std::vector<std::pair<std::string, std::int64_t>>{{second, 0}, {first, 2}}));
  EXPECT_EQ(list.Data().find("total")->asInt(), 2);
  // The window every list has: page 2 of size 1 is the older form, the total stays.
  const auto older = Call(Student(), "GET", "/api/user/volunteer/list?page=2&size=1");
  ASSERT_EQ(older.status, 200) << older.raw;
  ASSERT_EQ(older.Data().find("list")->asArray().size(), 1u);
  EXPECT_EQ(older.Data().find("list")->asArray()[0].find("id")->asString(), first);
  EXPECT_EQ(older.Data().find("total")->asInt(), 2);
  EXPECT_EQ(older.Data().find("page")->asInt(), 2);
  EXPECT_EQ(older.Data().find("size")->asInt(), 1);

  // No form without an active score.
  const auto refused = Call(Other(), "POST", "/api/user/volunteer", R"({"volunteerName":"x"})");
  // The other user has no score in this test. The refusal comes as a 500 with its own message,
  // unlike the 400 that invalid input gets.
  EXPECT_EQ(refused.status, 500);
  EXPECT_EQ(refused.Message(), "未找到激活的成绩记录");
}

TEST_F(VolunteerTest, EveryRouteAnswers404ForAnotherStudentsOrAnUnknownForm) {
  SaveActiveScore(Student(), ScoreID());
  // The other user gets an active score too, so the 404s below cannot stem from a missing score.
  SaveActiveScore(Other(), ScoreID(2));
  AddMajors(ScoreID(), MixedSeeds());
  const auto mine = MakeForm("我的", {EntryJson("A", "M3"), EntryJson("A", "M1")});
  const auto before = Call(Student(), "GET", "/api/user/volunteer/" + mine).raw;

  // A valid replacement that would rename the form and empty it if it were let through, so the
  // comparison at the end would show the damage.
  const std::string body = R"({"volunteerName":"抢走","entries":[]})";
  const struct {
    std::string method;
    std::string suffix;
    std::string body;
  } routes[] = {{"GET", "", ""},       {"PUT", "", body},        {"DELETE", "", ""},
                {"GET", "/check", ""}, {"PUT", "/activate", ""}, {"GET", "/export?format=csv", ""},
                {"GET", "/odds", ""}};
  // Both ids must get the same status and message, so an answer does not reveal whether a form of
  // someone else exists. Seven routes times two ids make fourteen refused requests.
  for (const auto& id : {mine, std::string("no-such-form")}) {
    for (const auto& r : routes) {
      SCOPED_TRACE(r.method + " " + id + r.suffix);
      const auto reply = Call(Other(), r.method, "/api/user/volunteer/" + id + r.suffix, r.body);
      EXPECT_EQ(reply.status, 404) << reply.raw;
      EXPECT_EQ(reply.Message(), "记录不存在");
    }
  }
  // Byte for byte the same after the other user's replacement, deletion and activation attempts.
  EXPECT_EQ(Call(Student(), "GET", "/api/user/volunteer/" + mine).raw, before);
  EXPECT_TRUE(
      Call(Other(), "GET", "/api/user/volunteer/list").Data().find("list")->asArray().empty());
}

TEST_F(VolunteerTest, ReplacementKeepsOnlyRecommendedMajorsOnceAndLeavesARefusedFormUnchanged) {
  SaveActiveScore(Student(), ScoreID());
  AddMajors(ScoreID(), MixedSeeds());
  // A major of another score is no recommendation of this one.
  AddMajors(ScoreID(2), {{"D", "M9", 90}});
  const auto id = MakeForm("原名", {EntryJson("A", "M3"), EntryJson("A", "M2")});
  const auto before = Call(Student(), "GET", "/api/user/volunteer/" + id).raw;

  // The configuration is shared and outlives the fixture, so the old value is kept and put back
  // after the loop. The loop uses EXPECT, so a failed case still reaches the restore.
  auto saved = config::AppConfig();
  auto limited = saved;
  // Three lets the duplicate case, which has exactly three entries, get as far as the duplicate
  // check, while the four entries of the last case go over.
  limited.Volunteer.MaxEntries = 3;
  config::SetAppConfig(limited);
  // The message names the offending entry as school/major, with the enrollment code added only
  // when the request gave one: .../M1/EX as against .../M8. In the duplicate case the two M1
  // entries differ in fctj, which does not make them different majors.
  const struct {
    std::string name;
    std::string entries;
    std::string message;
  } refused[] = {
      {"unknown major", Entries({EntryJson("A", "M1"), EntryJson("A", "M8")}),
       "志愿专业不在推荐列表中: " + Code("A") + "/M8"},
      {"another score's major", Entries({EntryJson("D", "M9")}),
       "志愿专业不在推荐列表中: " + Code("D") + "/M9"},
      {"wrong enrollment code", Entries({EntryJson("A", "M1", 1, "EX")}),
       "志愿专业不在推荐列表中: " + Code("A") + "/M1/EX"},
      {"same major twice",
       Entries({EntryJson("A", "M1"), EntryJson("B", "M6"), EntryJson("A", "M1", 0)}),
       "志愿重复: " + Code("A") + "/M1"},
      {"more than the limit",
       Entries({EntryJson("A", "M1"), EntryJson("A", "M2"), EntryJson("A", "M3"),
                EntryJson("A", "M4")}),
       "志愿数量超过上限"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto reply = Call(Student(), "PUT", "/api/user/volunteer/" + id,
                            R"({"volunteerName":"新名","entries":)" + c.entries + "}");
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.Message(), c.message);
    // A refusal is total: neither the new name nor the valid entries ahead of the bad one may be
    // stored.
    EXPECT_EQ(Call(Student(), "GET", "/api/user/volunteer/" + id).raw, before);
  }
  // Needed before the replacement below as well as for later tests.
  config::SetAppConfig(saved);

  // A rename alone keeps the entries; a replacement takes the new order.
  auto renamed = Call(Student(), "PUT", "/api/user/volunteer/" + id, R"({"volunteerName":"新名"})");
  ASSERT_EQ(renamed.status, 200) << renamed.raw;
  EXPECT_EQ(renamed.Data().find("volunteerName")->asString(), "新名");
  // Leaving "entries" out of the body keeps the stored ones in their order; it does not mean an
  // empty list.
  EXPECT_EQ(MajorsOf(renamed.Data()), (std::vector<std::string>{"M3", "M2"}));
  auto replaced =
      Call(Student(), "PUT", "/api/user/volunteer/" + id,
           R"({"entries":)" +
               Entries({EntryJson("B", "M6"), EntryJson("A", "M4"), EntryJson("A", "M3")}) + "}");
  ASSERT_EQ(replaced.status, 200) << replaced.raw;
  // The reverse of the rename: a body without a name keeps 新名.
  EXPECT_EQ(replaced.Data().find("volunteerName")->asString(), "新名");
  EXPECT_EQ(MajorsOf(replaced.Data()), (std::vector<std::string>{"M6", "M4", "M3"}));
  // Three and not five: the two former entries must be gone from the table, not just hidden from
  // the answer.
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM zq_volunteer_record WHERE volunteer_id = ?", id), 3);
}

TEST_F(VolunteerTest, GenerationTakesTheBestOfEachBandReachFirstAndReportsAShortfall) {
  SaveActiveScore(Student(), ScoreID());
  AddSchool("A", "甲院");
  AddSchool("B", "乙院");
  // 61, 70 and 72 fall into the risky band, 75 and 90 into the stable one, 93 and 99 into the safe
  // one. H1 at 30 belongs to none of them and is picked in no case. S3 would be a stable pick by
  // its 85, but its minimum of 250 is above the student's 200.
  AddMajors(ScoreID(), {
                           {"A", "R1", 61, "", "绘画"},
                           {"A", "R2", 70, "", "绘画"},
                           {"B", "R3", 72, "", "设计"},
                           {"A", "S1", 75, "", "绘画"},
                           {"B", "S2", 90, "", "设计"},
                           {"A", "S3", 85, "专业成绩不低于250.0分", "绘画"},  // not met: skipped
                           {"A", "F1", 93, "", "绘画"},
                           {"B", "F2", 99, "", "设计"},
                           {"A", "H1", 30, "", "绘画"},
                       });
  // With two risky entries asked for, 72 and 70 beat 61, and the picks are then listed from low to
  // high: R2, R3. Three safe ones were asked for and two exist, hence a shortfall of 1. With the
  // defaults both stable majors are taken and 3 are missing, so the default there is 5. Restricted
  // to 甲院, the best of each band are R2 (70), S1 (75) and F1 (93).
  const struct {
    std::string name;
    std::string body;
    std::vector<std::string> majors;
    std::string shortfall;
  } cases[] = {
      {"asked counts",
       R"({"volunteerName":"智能","counts":{"risky":2,"stable":2,"safe":3}})",
       {"R2", "R3", "S1", "S2", "F1", "F2"},
       R"({"safe":1})"},
      {"defaults",
       R"({"volunteerName":"默认"})",
       {"R1", "R2", "R3", "S1", "S2", "F1", "F2"},
       R"({"stable":3})"},
      {"filtered by the list's filters",
       R"({"volunteerName":"设计","counts":{"risky":1,"stable":1,"safe":1},"filters":{"majorTypeChild":"设计"}})",
       {"R3", "S2", "F2"},
       "{}"},
      {"filtered by school name",
       R"({"volunteerName":"甲","counts":{"risky":1,"stable":1,"safe":1},"filters":{"keyword":"甲院"}})",
       {"R2", "S1", "F1"},
       "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = Call(Student(), "POST", "/api/user/volunteer/generate", c.body);
    ASSERT_EQ(reply.status, 200) << reply.raw;
    const JsonValue& form = reply.Data();
    // "2" marks a generated form.
    EXPECT_EQ(form.find("createType")->asString(), "2");
    EXPECT_EQ(MajorsOf(form), c.majors);
    // Compares the whole object as text, so a band that was filled must be absent and not reported
    // as 0; with all bands filled it is "{}".
    EXPECT_EQ(record::ToJson(*form.find("shortfall")), c.shortfall);
    std::int64_t index = 0;
    for (const auto& e : form.find("entries")->asArray()) {
      // The expected side counts up with each entry, so positions must run 1, 2, 3 without a gap.
      EXPECT_EQ(e.find("indexs")->asInt(), ++index);
      EXPECT_EQ(e.find("fctj")->asInt(), 1);
    }
    // The stored form is the answered one.
    const auto stored =
        Call(Student(), "GET", "/api/user/volunteer/" + form.find("id")->asString());
    EXPECT_EQ(MajorsOf(stored.Data()), c.majors);
  }
  // The second case is about the sum: 90 + 5 + 2 = 97 goes over the configured number of entries
  // although no count is negative. In the last one "counts" has the wrong type, and the message
  // names no field.
  const struct {
    std::string body;
    std::string message;
  } refused[] = {
      {R"({"volunteerName":"x","counts":{"risky":-1}})", "参数错误: counts"},
      {R"({"volunteerName":"x","counts":{"risky":90,"stable":5,"safe":2}})", "志愿数量超过上限"},
      {R"({"counts":{"risky":1}})", "校验失败: volunteerName不能为空"},
      {R"({"volunteerName":"x","counts":"many"})", "参数错误"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.body);
    const auto reply = Call(Student(), "POST", "/api/user/volunteer/generate", c.body);
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.Message(), c.message);
  }
}

TEST_F(VolunteerTest, CheckNamesEveryProblemOfFormsBuiltToShowThem) {
  SaveActiveScore(Student(), ScoreID());
  AddMajors(ScoreID(), MixedSeeds());
  // Safety (A) first, then a hard one at the same school refusing reassignment, then one
  // (B) whose minimum the student misses.
  const auto troubled = MakeForm("问题", {EntryJson("A", "M1"), EntryJson("A", "M4", 0),
                                          EntryJson("A", "M3"), EntryJson("B", "M5")});
  // Probabilities 65 and 80 rise as they should, but neither is a safety and both are at one
  // school.
  const auto noSafety = MakeForm("无保底", {EntryJson("A", "M3"), EntryJson("A", "M2")});
  const auto sound =
      MakeForm("稳妥", {EntryJson("A", "M3"), EntryJson("B", "M6"), EntryJson("C", "M7")});

  // Turns the advice into a map from code to entry positions. Comparing whole maps below also
  // proves that no further advice was given.
  const auto advice = [this](const std::string& id) {
    const auto reply = Call(Student(), "GET", "/api/user/volunteer/" + id + "/check");
    EXPECT_EQ(reply.status, 200) << reply.raw;
    std::map<std::string, std::vector<std::int64_t>> out;
    for (const auto& a : reply.Data().asArray()) {
      // The wording is not fixed here, only that there is one.
      EXPECT_FALSE(a.find("message")->asString().empty());
      std::vector<std::int64_t> indexs;
      for (const auto& i : a.find("indexs")->asArray()) indexs.push_back(i.asInt());
      out[a.find("code")->asString()] = indexs;
    }
    return out;
  };
  using Codes = std::map<std::string, std::vector<std::int64_t>>;
  // Position by position: M1 (95) is a safety placed first, which gives "order"; M4 (40) is hard,
  // refuses reassignment and follows a 95, so the chances fall between 1 and 2; M5 at 4 misses its
  // minimum; the first three share school A.
  EXPECT_EQ(advice(troubled), (Codes{{"hard", {2}},
                                     {"order", {1}},
                                     {"no_gradient", {1, 2}},
                                     {"no_reassignment", {2}},
                                     {"limit_not_met", {4}},
                                     {"duplicate_school", {1, 2, 3}}}));
  // 65 and 80 both miss in about 12.7% of the years (the common shift), well above a tenth.
  EXPECT_EQ(advice(noSafety),
            (Codes{{"no_safe", {}}, {"slide_risk", {}}, {"duplicate_school", {1, 2}}}));
  // 65, 75 and 96 rise steadily, lie at three schools, end in a safety and accept reassignment, so
  // there is nothing to say.
  EXPECT_EQ(advice(sound), Codes{});

  // Two reach entries out of three make it too risky.
  const auto risky =
      MakeForm("冒险", {EntryJson("A", "M4"), EntryJson("A", "M3"), EntryJson("B", "M5")});
  // Only the presence of this code is tested; the form may draw other advice as well, since 40 is
  // also hard.
  EXPECT_EQ(advice(risky).count("too_risky"), 1u);

  // A newer score makes every form's score stale.
  SaveActiveScore(Student(), ScoreID(2));
  // The new score has no recommendations seeded, yet staleness is the only advice: the form's
  // entries raise no other problem.
  EXPECT_EQ(advice(sound), (Codes{{"stale_score", {}}}));
}

// How far a share of the 10,000 draws may stand from its exact value: four standard errors.
double DrawTolerance(double exact) {
  // The standard error of a share p over n draws is sqrt(p(1-p)/n). For p = 0.95 that is about
  // 0.0022, so the tolerance is about 0.0087. The small constant keeps it above zero where p is 0
  // or 1.
  return 4 * std::sqrt(exact * (1 - exact) / 10000) + 1e-12;
}

// Hand-built forms whose odds are known: a sure entry first lands there 95% of the years (95 is
// the cap), entries far out of reach always slide, and two even chances both miss a third of
// the years (1/4 + asin(ρ)/2π with ρ = 0.5), not the quarter independent entries would give.
TEST_F(VolunteerTest, OddsOfHandBuiltFormsMatchTheirKnownAnswers) {
  SaveActiveScore(Student(), ScoreID());
  AddSchool("A", "落点美院");
  AddMajors(ScoreID(), {{"A", "S95", 95},
                        {"A", "R60", 60},
                        {"B", "Z1", 0},
                        {"B", "Z2", 0},
                        {"C", "E1", 50},
                        {"D", "E2", 50}});
  // Returns the whole Reply by value, because the references that Data() gives are valid only
  // while a Reply is alive.
  const auto odds = [this](const std::string& id) {
    auto reply = Call(Student(), "GET", "/api/user/volunteer/" + id + "/odds");
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply;
  };
  // The landing shares in the order of the entries.
  const auto landing = [](const JsonValue& answer) {
    std::vector<double> out;
    for (const auto& e : answer.find("landing")->asArray())
      out.push_back(e.find("landingProbability")->asDouble());
    return out;
  };

  const auto sure = MakeForm("稳", {EntryJson("A", "S95"), EntryJson("A", "R60")});
  const auto sureOdds = odds(sure);
  // Points into `sureOdds`, which therefore has to stay a named variable.
  const JsonValue& s = sureOdds.Data();
  EXPECT_EQ(s.find("formRule")->asString(), "平行");
  EXPECT_EQ(s.find("draws")->asInt(), 10000);
  // A position counted from 1; the hopeless form below answers 0, which stands for no entry.
  EXPECT_EQ(s.find("expectedEntry")->asInt(), 1);
  EXPECT_TRUE(s.find("groups")->isNull());
  const auto& first = s.find("landing")->asArray().at(0);
  EXPECT_EQ(first.find("indexs")->asInt(), 1);
  EXPECT_EQ(first.find("schoolCode")->asString(), Code("A"));
  EXPECT_EQ(first.find("schoolName")->asString(), "落点美院");
  EXPECT_EQ(first.find("majorCode")->asString(), "S95");
  EXPECT_EQ(first.find("majorName")->asString(), "专业S95");
  EXPECT_EQ(first.find("enrollProbability")->asDouble(), 95);
  // Nothing comes before the first entry, so its landing share is just its own chance.
  EXPECT_NEAR(first.find("landingProbability")->asDouble(), 0.95, DrawTolerance(0.95));
  // Each draw ends either at one entry or in a slide, so the shares must add up to 1. The narrow
  // tolerance covers only floating-point addition, not chance.
  double total = s.find("slideProbability")->asDouble();
  for (const double l : landing(s)) total += l;
  EXPECT_NEAR(total, 1, 1e-9);
  // The same form gives the same answer.
  EXPECT_EQ(odds(sure).raw, sureOdds.raw);

  const auto hopeless = odds(MakeForm("无望", {EntryJson("B", "Z1"), EntryJson("B", "Z2")}));
  // Exact comparisons on purpose: with a chance of 0 no draw may land, so there is no sampling
  // error to allow for.
  EXPECT_EQ(hopeless.Data().find("slideProbability")->asDouble(), 1);
  EXPECT_EQ(hopeless.Data().find("expectedEntry")->asInt(), 0);
  EXPECT_EQ(landing(hopeless.Data()), (std::vector<double>{0, 0}));

  const auto even = MakeForm("五五", {EntryJson("C", "E1"), EntryJson("D", "E2")});
  const auto evenOdds = odds(even);
  // asin(0.5) is π/6, and divided by 2π that is 1/12; 1/4 + 1/12 = 1/3.
  const double slide = evenOdds.Data().find("slideProbability")->asDouble();
  EXPECT_NEAR(slide, 1.0 / 3, DrawTolerance(1.0 / 3));
  // The gap between 1/3 and 1/4 is about 0.083 and the bound about 0.035, so a model with
  // independent entries cannot pass by luck.
  EXPECT_GT(std::abs(slide - 0.25), 2 * DrawTolerance(0.25)) << "as if independent";
  const auto evenLanding = landing(evenOdds.Data());
  EXPECT_NEAR(evenLanding.at(0), 0.5, DrawTolerance(0.5));
  // What remains for the second entry: 1 - 1/2 - 1/3 = 1/6. Independent entries would give 1/4.
  EXPECT_NEAR(evenLanding.at(1), 1.0 / 6, DrawTolerance(1.0 / 6));

  // The check reads the same odds: the even form slides, the sure one falls from 95 to 60.
  const auto advice = [this](const std::string& id) {
    // Keeps the message next to the positions, since the slide figure in the text is tested here.
    std::map<std::string, std::pair<std::string, std::vector<std::int64_t>>> out;
    const auto reply = Call(Student(), "GET", "/api/user/volunteer/" + id + "/check");
    EXPECT_EQ(reply.status, 200) << reply.raw;
    for (const auto& a : reply.Data().asArray()) {
      std::vector<std::int64_t> indexs;
      for (const auto& i : a.find("indexs")->asArray()) indexs.push_back(i.asInt());
      out[a.find("code")->asString()] = {a.find("message")->asString(), indexs};
    }
    return out;
  };
  const auto evenAdvice = advice(even);
  ASSERT_EQ(evenAdvice.count("slide_risk"), 1u);
  // The share is shown in percent with one decimal: 0.3337 becomes 333.7, rounds to 334 and reads
  // 33.4. Computing it from the odds answer proves that both routes report the same simulation.
  EXPECT_EQ(evenAdvice.at("slide_risk").first,
            "按平行志愿模拟 10000 次，约 " +
                record::ToJson(JsonValue(std::round(slide * 1000) / 10)) +
                "% 的情况下所有志愿都未被录取（滑档），建议在志愿单后部增加可保底的志愿");
  EXPECT_EQ(evenAdvice.count("no_gradient"), 0u) << "equal chances rise no less";
  const auto sureAdvice = advice(sure);
  // This form slides in only about 5% of the draws, which is not enough for the advice.
  EXPECT_EQ(sureAdvice.count("slide_risk"), 0u);
  ASSERT_EQ(sureAdvice.count("no_gradient"), 1u);
  // The two neighbours between which the chance falls, 95 to 60.
  EXPECT_EQ(sureAdvice.at("no_gradient").second, (std::vector<std::int64_t>{1, 2}));
}

TEST_F(VolunteerTest, ActivatingAFormMovesTheOneInUseToHistory) {
  SaveActiveScore(Student(), ScoreID());
  AddMajors(ScoreID(), MixedSeeds());
  const auto first = MakeForm("一", {EntryJson("A", "M1")});
  const auto second = MakeForm("二", {EntryJson("A", "M2")});
  // Keyed by form name, so the forms of this test need different names.
  const auto states = [this] {
    std::map<std::string, std::string> out;
    const auto list = Call(Student(), "GET", "/api/user/volunteer/list");
    for (const auto& f : list.Data().find("list")->asArray())
      out[f.find("volunteerName")->asString()] = f.find("state")->asString();
    return out;
  };
  using States = std::map<std::string, std::string>;
  EXPECT_EQ(states(), (States{{"一", "0"}, {"二", "0"}}));
  auto reply = Call(Student(), "PUT", "/api/user/volunteer/" + first + "/activate");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  EXPECT_EQ(reply.Data().find("state")->asString(), "1");
  EXPECT_EQ(states(), (States{{"一", "1"}, {"二", "0"}}));
  ASSERT_EQ(Call(Student(), "PUT", "/api/user/volunteer/" + second + "/activate").status, 200);
  // Activating the second form must also rewrite the first one, from "1" to "2", so that only one
  // form is in use at a time.
  EXPECT_EQ(states(), (States{{"一", "2"}, {"二", "1"}}));
}

// An entry shows the converted score of its calculation row as people read it; the entry's
// own copy stands in only when the row is gone.
TEST_F(VolunteerTest, EntriesShowTheirCalculationRowsConvertedScoreToTwoDecimals) {
  SaveActiveScore(Student(), ScoreID());
  AddMajors(ScoreID(), MixedSeeds());
  const auto id = MakeForm("折合分", {EntryJson("A", "M3")});
  // Reads the form anew each time, so a change in the calculation table shows without touching the
  // form.
  const auto shown = [&] {
    const auto reply = Call(Student(), "GET", "/api/user/volunteer/" + id);
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply.Data().find("entries")->asArray().at(0).find("studentConvertedScore")->asDouble();
  };
  // 512.3449 must give 512.34: rounding first to three decimals and then to two would wrongly
  // reach 512.35. The stored 0 must show as 0, which proves that a zero in the row is not taken
  // for a missing row and replaced by the entry's 565.
  const struct {
    double stored, shown;
  } cases[] = {{512.3456, 512.35}, {512.3449, 512.34}, {498.0001, 498}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(
        db_->exec("UPDATE zq_calculation_major_2025_2 SET student_old_converted_score = ? "
                  "WHERE score_id = ? AND major_code = 'M3'",
                  {c.stored, ScoreID()}));
    EXPECT_EQ(shown(), c.shown);
  }

  // With the row gone, the entry falls back on the value copied when the form was made, 500 + 65,
  // and not on the last value written by the loop.
  ASSERT_TRUE(db_->exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id = ?", {ScoreID()}));
  EXPECT_EQ(shown(), 565) << "the score the entry was made with";
}

TEST_F(VolunteerTest, DeleteRemovesTheFormAndEveryEntry) {
  SaveActiveScore(Student(), ScoreID());
  AddMajors(ScoreID(), MixedSeeds());
  // Shares major M1 with the form to be deleted, so a deletion by major instead of by form would
  // be noticed in the last count.
  const auto kept = MakeForm("留", {EntryJson("A", "M1")});
  const auto gone =
      MakeForm("删", {EntryJson("A", "M1"), EntryJson("A", "M2"), EntryJson("A", "M3")});
  const auto reply = Call(Student(), "DELETE", "/api/user/volunteer/" + gone);
  ASSERT_EQ(reply.status, 200) << reply.raw;
  // Counted in the tables, because entries left behind by a deleted form would not show through
  // any form route.
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM zq_volunteer_record WHERE volunteer_id = ?", gone), 0);
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM zq_volunteer WHERE id = ?", gone), 0);
  EXPECT_EQ(Call(Student(), "GET", "/api/user/volunteer/" + gone).status, 404);
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM zq_volunteer_record WHERE volunteer_id = ?", kept), 1);
}

// A student keeps at most volunteer.max_forms forms, made by hand or generated; a deleted one
// makes room again.
TEST_F(VolunteerTest, FormsPerStudentAreBounded) {
  SaveActiveScore(Student(), ScoreID());
  AddMajors(ScoreID(), MixedSeeds());
  auto saved = config::AppConfig();
  auto limited = saved;
  // Two, so the forms made by hand below fill the quota exactly and the next one is refused.
  limited.Volunteer.MaxForms = 2;
  config::SetAppConfig(limited);
  const auto first = MakeForm("一", {EntryJson("A", "M1")});
  MakeForm("二", {EntryJson("A", "M2")});
  // Both ways of making a form must respect the same bound. Each body is otherwise valid, so the
  // refusal can only come from the count.
  for (const auto& [path, body] :
       {std::pair<std::string, std::string>{"/api/user/volunteer",
                                            R"({"volunteerName":"三","entries":[]})"},
        {"/api/user/volunteer/generate", R"({"volunteerName":"四"})"}}) {
    const auto refused = Call(Student(), "POST", path, body);
    EXPECT_EQ(refused.status, 400) << path << ": " << refused.raw;
    EXPECT_EQ(refused.Message(), "志愿单数量超过上限") << path;
  }
  // The refused requests must not have left a form behind.
  EXPECT_EQ(CountRows("SELECT COUNT(*) FROM zq_volunteer WHERE create_by = ?", Student()), 2);
  ASSERT_EQ(Call(Student(), "DELETE", "/api/user/volunteer/" + first).status, 200);
  EXPECT_EQ(Call(Student(), "POST", "/api/user/volunteer", R"({"volunteerName":"三","entries":[]})")
                .status,
            200);
  // The configuration is not part of the fixture; left at two, the limit would reach into later
  // tests.
  config::SetAppConfig(saved);
}

TEST_F(VolunteerTest, ExportHoldsEveryEntryInOrderAsCsvAndXlsx) {
  SaveActiveScore(Student(), ScoreID());
  AddSchool("A", "导出美院");
  AddMajors(ScoreID(), MixedSeeds());
  // Covers three bands, both values of fctj and a school without a name, in an order that differs
  // from both the codes and the probabilities.
  const auto id = MakeForm("导出单", {EntryJson("A", "M3"), EntryJson("A", "M2", 0),
                                      EntryJson("B", "M6"), EntryJson("A", "M1")});
  const std::string base = "/api/user/volunteer/" + id + "/export";

  const auto csv = Call(Student(), "GET", base + "?format=csv");
  ASSERT_EQ(csv.status, 200) << csv.raw;
  EXPECT_EQ(csv.Header("Content-Type"), "text/csv; charset=utf-8");
  // rfind with position 0 looks only at the start of the text, so this is a starts-with test that
  // leaves the file name open.
  EXPECT_EQ(csv.Header("Content-Disposition").rfind("attachment;", 0), 0u);
  std::vector<std::string> lines;
  // Splits at CRLF. A final CRLF adds no empty line, and a last line without one is still kept,
  // because substr cuts an overlong length to what is left.
  for (std::size_t at = 0; at < csv.raw.size();) {
    const auto end = csv.raw.find("\r\n", at);
    lines.push_back(csv.raw.substr(at, end - at));
    at = end == std::string::npos ? csv.raw.size() : end + 2;
  }
  // The form's name, its score and where it lands come first, as in the sheet; each entry's
  // landing is the odds' figure in percent.
  const auto odds = Call(Student(), "GET", "/api/user/volunteer/" + id + "/odds");
  ASSERT_EQ(odds.status, 200) << odds.raw;
  // Share to percent with two decimals: 0.6543 gives 65.43. With 10000 draws each share is a whole
  // number of ten-thousandths, so nothing is lost by rounding.
  const auto percent = [](const JsonValue& share) {
    return record::ToJson(JsonValue(std::round(share.asDouble() * 10000) / 100));
  };
  std::vector<std::string> landing;
  for (const auto& e : odds.Data().find("landing")->asArray())
    landing.push_back(percent(*e.find("landingProbability")));
  // Guards the fixed indexes used below on both vectors.
  ASSERT_EQ(landing.size(), 4u);
  ASSERT_GE(lines.size(), 3u);
  // The first three bytes are the UTF-8 byte order mark, which lets spreadsheet programs recognise
  // the encoding of the Chinese text.
  EXPECT_EQ(lines[0], "\xEF\xBB\xBF志愿单：导出单");
  EXPECT_TRUE(lines[1].starts_with("依据成绩：")) << lines[1];
  EXPECT_NE(lines[1].find(ScoreID()), std::string::npos) << lines[1];
  // Repeats the figure of the odds route, so export and odds must come from the same repeatable
  // draws.
  EXPECT_EQ(lines[2], "滑档概率：" + percent(*odds.Data().find("slideProbability")) +
                          "%（按平行志愿模拟 10000 次，落点概率为在该志愿录取的概率）");
  // Drops the three lead lines, so the comparison starts at the column header.
  lines.erase(lines.begin(), lines.begin() + 3);
  // An exact match of all remaining lines. Entry 2 refuses reassignment and reads 否; school B was
  // never added, so its name is empty; no entry has an unmet minimum, so the last column stays
  // blank.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "志愿序号,院校代码,院校名称,专业代码,专业名称,批次,录取概率,落点概率,档位,"
                "服从调剂,评估说明",
                "1," + Code("A") + ",导出美院,M3,专业M3,本科,65," + landing[0] + ",可冲击,是,",
                "2," + Code("A") + ",导出美院,M2,专业M2,本科,80," + landing[1] + ",较稳妥,否,",
                "3," + Code("B") + ",,M6,专业M6,本科,75," + landing[2] + ",较稳妥,是,",
                "4," + Code("A") + ",导出美院,M1,专业M1,本科,95," + landing[3] + ",可保底,是,"}));

  const auto xlsx = Call(Student(), "GET", base + "?format=xlsx");
  ASSERT_EQ(xlsx.status, 200);
  const auto files = test_support::ReadZip(xlsx.raw);
  ASSERT_TRUE(files.has_value());
  // `at` throws if the archive holds no such sheet, which fails the test instead of searching an
  // empty text.
  const std::string& sheet = files->at("xl/worksheets/sheet1.xml");
  std::size_t rows = 0;
  // The space in "<row " keeps other elements whose names begin with "row" from being counted.
  for (auto at = sheet.find("<row "); at != std::string::npos; at = sheet.find("<row ", at + 1))
    ++rows;
  EXPECT_EQ(rows, 3u + 1u + 4u) << "name, score and slide, header, four entries";
  // Only shows that the texts are somewhere in the sheet; their order is covered by the CSV
  // comparison.
  for (const std::string& text :
       std::vector<std::string>{"导出单", ScoreID(), "专业M3", "专业M2", "专业M6", "专业M1"})
    EXPECT_NE(sheet.find(text), std::string::npos) << text;

  const auto bad = Call(Student(), "GET", base + "?format=pdf");
  // An unknown format is refused and not quietly answered with one of the two known ones.
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.Message(), "参数错误: format");
}

}  // namespace
