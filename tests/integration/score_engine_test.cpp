// Score intake and the probability engine against the real MariaDB and Redis, through the
// score endpoints served in-process. Every test seeds its own admissions rows under a
// professional category unique to the run and removes them afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/forms/volunteer_controller.hpp"
#include "modules/scores/user_score_controller.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

using modules::admissions::ZqCalculationMajor;
using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::admissions::ZqSchoolMajor;
using modules::admissions::ZqUserScore;

// Statements the db layer reports, to check how many the engine sends.
struct StatementLog {
  // Guards sql, because the concurrent tests send requests from several threads while the
  // statement callback keeps appending to the same vector.
  std::mutex mu;
  std::vector<std::string> sql;
  // Tests call this after seeding and just before the step they measure, so that seeding
  // statements do not enter the counts.
  void clear() {
    std::lock_guard lock(mu);
    sql.clear();
  }
  // Counts the statements containing the needle, not its occurrences. The match is a plain
  // case-sensitive substring search, so the needles carry a table alias or backticks to tell one
  // kind of statement on a table from another.
  int count(const std::string& needle) {
    std::lock_guard lock(mu);
    return static_cast<int>(std::count_if(sql.begin(), sql.end(), [&](const std::string& s) {
      return s.find(needle) != std::string::npos;
    }));
  }
};

// One log serves the whole process, since a function-local static is created once on first use and
// outlives every fixture. Entries from earlier tests therefore stay until somebody clears it.
StatementLog& Log() {
  static StatementLog log;
  return log;
}

// Stands in for the authentication guard: the user comes from a test header.
void TestLogin(web::Context& c) {
  common::LoginUser user;
  user.ID = c.header("X-Test-User");
  // Has to come before next(), which runs the rest of the chain: whatever runs there can only find
  // the user if it is already set.
  c.set(common::kLoginUserKey, user);
  c.next();
}

// What a test sees of a response: the status and the parsed JSON. The body stays at its default
// value when the response was empty or was not JSON.
struct Reply {
  int status = 0;
  record::JsonValue body;
  // Gives an empty string when the member is missing or is not text, so it can be streamed into
  // any failure output without a check first.
  [[nodiscard]] std::string message() const {
    const auto* m = body.find("message");
    return m != nullptr && m->isString() ? m->asString() : "";
  }
  // Requires a body that has a "data" member, because the lookup is dereferenced directly. A
  // member holding JSON null counts as present, and the not-found tests check for exactly that.
  [[nodiscard]] const record::JsonValue& data() const { return *body.find("data"); }
  // A missing key, a value that is not text and a stored empty text all come back as "". A test
  // that needs the value to be there must check that it is not empty.
  [[nodiscard]] std::string dataString(std::string_view key) const {
    const auto* v = data().find(key);
    return v != nullptr && v->isString() ? v->asString() : "";
  }
};

// Gives each test its own connections, engine and controller. Requests pass through the registered
// routes by way of Send, while the seeding and reading helpers go straight to MariaDB and Redis,
// so a test compares what an endpoint answers with what was really stored.
class ScoreEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase(
        [](db::Options& o) {
          // All requests and helper queries of a test share this pool; the concurrent tests put
          // six and four threads on it at once.
          o.maxOpenConns = 8;
          o.maxIdleConns = 2;
        },
        [](const db::StatementRecord& r) {
          std::lock_guard lock(Log().mu);
          Log().sql.push_back(r.sql);
        });
    // A fatal failure in SetUp makes the framework skip the test body, but TearDown still runs,
    // which is why open_ is set only further down.
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    // Set once both services have answered. TearDown relies on it: before this point db_ may be
    // null, and run_ and category_ are still empty, so there is nothing to clean up.
    open_ = true;

    // This suffix goes into the category, the user ids, the school code and the major ids, so runs
    // sharing one database neither see nor delete each other's rows.
    run_ = common::NewUUID().substr(0, 8);
    category_ = "测试美术-" + run_;
    controller_ = modules::scores::NewUserScoreController(*db_, *redis_);
    // TestLogin is attached to the group, so it runs ahead of each handler the controller
    // registers under /api.
    auto api = engine_.group("/api", {TestLogin});
    controller_->RegisterRoutes(api);
  }

  // The category alone finds the calculation rows too, since they carry the major_type of the
  // major they were computed for. Results are discarded so that one failed delete neither fails
  // the test nor stops the deletes after it.
  void TearDown() override {
    if (!open_) return;
    auto& db = *db_;
    (void)db.exec("DELETE FROM zq_calculation_major_2025_2 WHERE major_type = ?", {category_});
    (void)db.exec("DELETE FROM zq_school_major WHERE major_type = ?", {category_});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE major_type = ?", {category_});
    (void)db.exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                  {category_});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_name = ?", {"测试学院-" + run_});
    // Reaches only the ids handed out by User(), so a test that stores something for a student
    // must take the id from there.
    for (const auto& user : users_) {
      (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {user});
      (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);
    }
  }

  // The same name gives the same id within a test, and each id is recorded once for TearDown. The
  // users_ list has no lock, so call this before starting threads, as the concurrent tests do.
  std::string User(const std::string& name) {
    const auto id = name + "-" + run_;
    if (std::find(users_.begin(), users_.end(), id) == users_.end()) users_.push_back(id);
    return id;
  }

  // ---- seeding ----

  // A fine-arts major of the run's category, liberal-arts track, batch 本科, rule 文过专排.
  ZqSchoolMajor Major(const std::string& key) const {
    ZqSchoolMajor m;
    // The key goes into the id, the code and the name alike. The code decides the order in which
    // RowsOf returns rows, and the name is what links a major to its history.
    m.ID = run_ + "-" + key;
    m.SchoolCode = "S" + run_;
    m.MajorCode = "M-" + key;
    m.MajorName = "专业-" + key;
    m.MajorType = category_;
    m.Category = "文科";
    m.Batch = "本科";
    m.State = "1";
    m.PrivateRulesEnrollProbability = "文过专排";
    m.RulesEnrollProbability = "文过专排";
    // Nothing is stored yet: the caller can change fields of the returned copy, such as State or
    // an operator, before passing it to Seed.
    return m;
  }
  // ASSERT_* needs a function returning void and leaves only this helper. The test itself carries
  // on after a failed insert, with the failure recorded.
  void Seed(ZqSchoolMajor m) { ASSERT_TRUE(db::Insert(*db_, ZqSchoolMajor::TableName(), m).ok()); }
  // The default operator weighs the cultural mark by 0 and the professional mark by 1, so a
  // student with 480/228 converts to 480*0 + 228*1 = 228. An empty rule asks for a row whose rule
  // is NULL.
  void SeedHistory(const ZqSchoolMajor& m, const std::string& year, double admission,
                   double control, const std::string& op = "文*0+专*1",
                   const std::string& rule = "文过专排") {
    ZqHistoryMajorEnroll h;
    h.ID = common::NewUUID();
    h.SchoolCode = m.SchoolCode;
    h.MajorName = m.MajorName;
    h.MajorCode = "other-code";  // history is matched by name and batch, not by code
    h.MajorType = category_;
    h.Category = m.Category;
    h.Batch = m.Batch;
    h.Year = year;
    // The gap between these two lines is the history figure of the worked example: 240 - 200 = 40
    // for 2025 and 230 - 200 = 30 for 2024.
    h.AdmissionLine = admission;
    h.ControlLine = control;
    h.ProbabilityOperator = op;
    h.RulesEnrollProbability = rule;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryMajorEnroll::TableName(), h).ok());
    if (rule.empty()) {  // an unset rule is NULL in the table
      // Runs after the insert and is keyed by the id generated above, so no other history row
      // loses its rule.
      ASSERT_TRUE(db_->exec("UPDATE zq_history_major_enroll SET rules_enroll_probability = NULL "
                            "WHERE id = ?",
                            {h.ID})
                      .ok());
    }
  }
  // The track is fixed to the one Major() uses. A test that changes a major's Category gets no
  // matching line from here.
  void SeedControlLine(const std::string& batch, double cultural, double special) {
    ZqHistoryScoreControlLine l;
    l.ID = common::NewUUID();
    l.Year = "2026";
    l.ProfessionalCategory = category_;
    l.Category = "文科";
    l.Batch = batch;
    l.CulturalScore = cultural;
    l.SpecialScore = special;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryScoreControlLine::TableName(), l).ok());
  }
  // The worked example: student 480/228 against line 430/200 and history 40 and 30 gives 60.
  void SeedWorkedExample(const std::string& key = "a") {
    auto m = Major(key);
    Seed(m);
    SeedHistory(m, "2025", 240, 200);
    SeedHistory(m, "2024", 230, 200);
  }

  // ---- requests ----

  Reply Send(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = {}) {
    // Builds a fresh request and reply per call and shares only engine_, which the concurrent
    // tests enter from several threads at once.
    web::Request req;
    req.method = method;
    req.target = target;
    // X-Test-User is the header TestLogin reads, so this is the only thing that decides who is
    // logged in.
    req.headers = {{"X-Test-User", user}, {"Content-Type", "application/json"}};
    req.body = body;
    req.peerIp = "127.0.0.1";
    const auto resp = engine_.serve(std::move(req));
    Reply reply;
    // A response whose status was left at 0 counts as 200 here, so tests can compare with 200
    // whether or not a handler set it.
    reply.status = resp.status == 0 ? 200 : resp.status;
    if (!resp.body.empty()) {
      // A body that does not parse is not an error at this point, because some tests look at the
      // status alone, as the one for the 301 redirect does.
      auto parsed = record::ParseJson(resp.body);
      if (parsed) reply.body = std::move(*parsed);
    }
    return reply;
  }

  std::string SaveBody(double cultural = 480, double professional = 228) const {
    // CreateBy names somebody other than the sender, so a stored row shows whether the owner came
    // from the login or from the body. Several tests edit this text by searching for a key or a
    // value and changing the first match, so a new field must not place such a text earlier.
    return R"({"CognitioPolyclinic":"文科","SubjectList":["历史","地理"],"ProfessionalCategory":")" +
           category_ +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":)" +
           std::to_string(professional) + R"(,"CulturalScore":)" + std::to_string(cultural) +
           R"(,"EnglishScore":100,"ChineseScore":100,"Province":"北京","CreateBy":"intruder"})";
  }

  // Only the cultural mark varies; the professional mark stays at 228. With the default operator
  // the converted score is therefore the same for all these saves.
  Reply Save(const std::string& user, double cultural = 480) {
    return Send(user, "POST", "/api/user/score/save-score", SaveBody(cultural));
  }

  // ---- reading back ----

  std::vector<ZqCalculationMajor> RowsOf(const std::string& scoreID) {
    // Sorting by major_code gives the rows fixed positions: M-a is row 0 and M-b is row 1.
    auto rs = db_->query(
        "SELECT * FROM zq_calculation_major_2025_2 WHERE score_id = ? ORDER BY major_code",
        {scoreID});
    EXPECT_TRUE(rs.ok());
    // The failure is already recorded above. The empty list lets the caller go on to its own size
    // check instead of reading a missing result.
    if (!rs) return {};
    auto rows = db::ReadRecords<ZqCalculationMajor>(*rs);
    return rows ? *rows : std::vector<ZqCalculationMajor>{};
  }
  // The order is by id, not by time, so it is stable between two calls but says nothing about
  // which score is newer. Tests with several scores look them up by id.
  std::vector<ZqUserScore> ScoresOf(const std::string& user) {
    auto rs = db_->query("SELECT * FROM zq_user_score WHERE create_by = ? ORDER BY id", {user});
    EXPECT_TRUE(rs.ok());
    if (!rs) return {};
    auto rows = db::ReadRecords<ZqUserScore>(*rs);
    return rows ? *rows : std::vector<ZqUserScore>{};
  }
  // Counts over all students of the run. A failed query gives -1, which no expected count can
  // equal.
  int CalculationRowsOfRun() {
    auto rs = db_->query("SELECT COUNT(*) FROM zq_calculation_major_2025_2 WHERE major_type = ?",
                         {category_});
    return rs && !rs->rows.empty() ? std::stoi(*rs->rows[0][0]) : -1;
  }
  // An absent key and a failed read both come back as nullopt.
  std::optional<std::string> Cached(const std::string& user) {
    auto v = redis_->get(modules::scores::kUserScoreKeyPrefix + user);
    return v ? *v : std::nullopt;
  }
  // A failed command gives -100, apart from Redis's own -2 for a missing key and -1 for a key
  // without expiry. All three are below the limits the tests check.
  std::int64_t Ttl(const std::string& user) {
    auto r = redis_->command({"TTL", modules::scores::kUserScoreKeyPrefix + user});
    return r ? r->integer : -100;
  }

  // Members are destroyed in reverse order, so controller_, which was built from *db_ and *redis_,
  // goes before both connections. Keep it declared after them.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  std::string category_;
  std::vector<std::string> users_;
  web::Engine engine_;
  std::unique_ptr<modules::scores::UserScoreController> controller_;
};

TEST_F(ScoreEngineTest, SaveWritesScoreRowsAndCache) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample("a");
  auto limited = Major("b");
  // The two limits reappear below as one text, each with one decimal: 90 becomes 90.0 and 400
  // becomes 400.0.
  limited.ChineseScoreLimitation = 90;
  limited.CulturalScoreLimitation = 400;
  limited.PrivateRulesEnrollProbability.clear();  // stored untouched by the pass
  Seed(limited);
  auto retired = Major("c");
  retired.State = "0";  // not a candidate
  Seed(retired);
  ASSERT_TRUE(db_->exec("INSERT INTO zq_school_child (id, school_id, school_name, school_code) "
                        "VALUES (?, ?, ?, ?)",
                        {common::NewUUID(), "school-" + run_, "测试学院-" + run_, "S" + run_})
                  .ok());
  const auto user = User("stu");

  // Seeding has sent inserts and updates of its own; without this the counts below would cover
  // more than the save.
  Log().clear();
  const auto reply = Save(user);
  ASSERT_EQ(reply.status, 200) << reply.message();
  const auto id = reply.dataString("id");
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(reply.dataString("type"), "1");  // column defaults
  EXPECT_EQ(reply.dataString("educationalLevel"), "1");
  EXPECT_EQ(reply.dataString("state"), "1");
  EXPECT_EQ(reply.dataString("calculationTableName"), "zq_calculation_major_2025_2");

  // Two selection queries, one control-line query, one multi-row insert.
  EXPECT_EQ(Log().count("FROM zq_school_major sm"), 1);
  // The alias is part of the needle, so this finds the selection's read of the history and not
  // other statements on that table.
  EXPECT_EQ(Log().count("FROM zq_history_major_enroll hme"), 1);
  EXPECT_EQ(Log().count("zq_history_score_control_line"), 1);
  // Both stored majors go into this one statement. The backticks match the quoting of the
  // generated insert.
  EXPECT_EQ(Log().count("INSERT INTO `zq_calculation_major_2025_2`"), 1);

  const auto scores = ScoresOf(user);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].ID, id);
  EXPECT_EQ(scores[0].CreateBy, user);  // not the body's CreateBy
  EXPECT_EQ(scores[0].Subjects, "历史,地理");

  const auto rows = RowsOf(id);
  // Majors a and b give a row each; c has State "0" and gives none.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].ID, rows[1].ID);
  // The length of a UUID in its usual text form, 32 hex digits and 4 hyphens.
  EXPECT_EQ(rows[0].ID.size(), 36u);
  // Rows of one save share a single creation time rather than taking the clock row by row.
  EXPECT_EQ(rows[0].CreateTime, rows[1].CreateTime);
  EXPECT_FALSE(rows[0].CreateTime.isZero());
  EXPECT_EQ(rows[0].MajorCode, "M-a");
  EXPECT_DOUBLE_EQ(rows[0].EnrollProbability, 60);
  // The history operator applied to this student: 480*0 + 228*1 = 228.
  EXPECT_DOUBLE_EQ(rows[0].StudentOldConvertedScore, 228);
  EXPECT_DOUBLE_EQ(rows[0].PrivateStudentConvertedScore, 228);
  // Major() sets no operator, so the stored one is blank, although the private converted score
  // above still comes out as 228.
  EXPECT_EQ(rows[0].PrivateProbabilityOperator, "");
  EXPECT_EQ(rows[1].OtherScoreLimitation, "语文成绩不低于90.0分,文化成绩不低于400.0分");
  // Major b has no private rule, so its row is written with the figures left at zero instead of
  // being dropped.
  EXPECT_DOUBLE_EQ(rows[1].EnrollProbability, 0);
  EXPECT_DOUBLE_EQ(rows[1].StudentOldConvertedScore, 0);

  // The cache holds the stored record, in field order, for 8 hours.
  const auto cached = Cached(user);
  ASSERT_TRUE(cached.has_value());
  // Compares the cached text with a record read back from the table, so the cached one must
  // already contain the column defaults and the creation time exactly as stored.
  EXPECT_EQ(*cached, record::ToJson(scores[0]));
  // rfind with position 0 can match only at the start, so this is a prefix test and a result of 0
  // means the text begins with the id.
  EXPECT_EQ(cached->rfind(R"({"id":")" + id + R"(","type":"1","educationalLevel":"1",)", 0), 0u);
  // Eight hours are 28800 seconds; the lower bound leaves 100 seconds for the time between the
  // save and this read.
  EXPECT_GT(Ttl(user), 28700);
  EXPECT_LE(Ttl(user), 28800);
}

TEST_F(ScoreEngineTest, SecondSaveRetiresTheFirst) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");
  const auto first = Save(user);
  const auto second = Save(user, 500);
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(second.status, 200);
  const auto firstID = first.dataString("id");
  const auto secondID = second.dataString("id");

  // State "1" marks the active score and "2" a retired one, so the first save must have changed
  // from 1 to 2.
  for (const auto& s : ScoresOf(user)) EXPECT_EQ(s.State, s.ID == secondID ? "1" : "2") << s.ID;
  EXPECT_NE(Cached(user)->find(secondID), std::string::npos);
  // The retired score keeps its rows.
  EXPECT_EQ(RowsOf(firstID).size(), 1u);
  EXPECT_EQ(RowsOf(secondID).size(), 1u);
  const auto active = Send(user, "GET", "/api/user/score/");
  EXPECT_EQ(active.dataString("id"), secondID);
}

TEST_F(ScoreEngineTest, FailingRowLeavesNothingAndKeepsTheOldScore) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample("a");
  const auto user = User("stu");
  const auto kept = Save(user);
  ASSERT_EQ(kept.status, 200);
  const auto keptID = kept.dataString("id");

  // 150 more candidates: two INSERT statements; the last candidate's expression overflows the
  // converted score to infinity, which no column can hold, so the second statement fails.
  for (int i = 0; i < 149; ++i) Seed(Major("b" + std::to_string(1000 + i)));
  auto broken = Major("z");
  // With a cultural mark of 490 this gives 4.9e310, beyond the largest double of about 1.8e308, so
  // the product becomes infinity.
  broken.PrivateProbabilityOperator = "文*1e308";
  Seed(broken);

  Log().clear();
  const auto failed = Save(user, 490);
  EXPECT_EQ(failed.status, 500);
  // Only the prefix is compared, because the rest of the message comes from the failed statement.
  EXPECT_EQ(failed.message().rfind("保存失败: 保存专业信息失败: ", 0), 0u) << failed.message();
  // Two statements show that the first insert had gone through before the second failed, so the
  // checks below prove its rows were undone as well.
  EXPECT_EQ(Log().count("INSERT INTO `zq_calculation_major_2025_2`"), 2);

  const auto scores = ScoresOf(user);
  ASSERT_EQ(scores.size(), 1u);
  EXPECT_EQ(scores[0].ID, keptID);
  EXPECT_EQ(scores[0].State, "1");
  EXPECT_EQ(CalculationRowsOfRun(), 1);  // only the kept score's row
  // The cache must still name the kept score: a save that fails may not replace or drop the entry.
  EXPECT_NE(Cached(user)->find(keptID), std::string::npos);
}

TEST_F(ScoreEngineTest, ListIsNewestFirstWithTheFullCount) {
  // No major is seeded here, so these saves find no candidates, and they must succeed all the
  // same.
  SeedControlLine("本科", 430, 200);
  const auto user = User("stu");
  std::vector<std::string> ids;
  for (int i = 0; i < 3; ++i) {
    const auto r = Save(user, 480 + i);
    ASSERT_EQ(r.status, 200);
    ids.push_back(r.dataString("id"));
    // Creation times are kept to the millisecond; keep them apart.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A score of another student, which must show up neither in the items nor in the total of 3.
  Save(User("other"));

  struct Case {
    std::string query;
    std::vector<std::string> expected;
  };
  // With size 2, page 2 skips two scores and leaves the oldest. A page that is no number is read
  // as the first page, while a size that is no number gives no items.
  const std::vector<Case> cases = {
      {"", {ids[2], ids[1], ids[0]}},
      {"?page=1&size=2", {ids[2], ids[1]}},
      {"?page=2&size=2", {ids[0]}},
      {"?page=abc&size=2", {ids[2], ids[1]}},
      {"?size=abc", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto r = Send(user, "GET", "/api/user/score/list" + c.query);
    ASSERT_EQ(r.status, 200) << r.message();
    const auto& items = r.data().find("items")->asArray();
    std::vector<std::string> got;
    for (const auto& item : items) got.push_back(item.find("id")->asString());
    EXPECT_EQ(got, c.expected);
    // The total counts all the student's scores whatever the page, even where the item list is
    // empty.
    EXPECT_EQ(r.data().find("total")->asInt(), 3);
  }
}

TEST_F(ScoreEngineTest, ActiveScoreFromCacheAndFromTable) {
  SeedControlLine("本科", 430, 200);
  const auto user = User("stu");
  const auto saved = Save(user);
  ASSERT_EQ(saved.status, 200);
  const auto key = modules::scores::kUserScoreKeyPrefix + user;

  // A hit is served from the cache and renews its life.
  auto cached = *Cached(user);
  // Relies on the cached JSON having no space after the colon; the assertion below stops the test
  // if that text is not found.
  const auto pos = cached.find("\"province\":\"北京\"");
  ASSERT_NE(pos, std::string::npos);
  // Only the cached copy gets the other province, so the answer reveals whether it came from the
  // cache or from the table.
  cached.replace(pos, std::string("\"province\":\"北京\"").size(), "\"province\":\"缓存\"");
  // The life is set to just 100 seconds, so a remaining time above 28700 afterwards can only come
  // from the read renewing it.
  ASSERT_TRUE(redis_->set(key, cached, std::chrono::seconds(100)).ok());
  auto active = Send(user, "GET", "/api/user/score/");
  ASSERT_EQ(active.status, 200);
  EXPECT_EQ(active.dataString("province"), "缓存");
  EXPECT_GT(Ttl(user), 28700);

  // A miss reads the table and refills the cache.
  ASSERT_TRUE(redis_->del(key).ok());
  active = Send(user, "GET", "/api/user/score/");
  ASSERT_EQ(active.status, 200);
  EXPECT_EQ(active.dataString("province"), "北京");
  EXPECT_EQ(active.dataString("id"), saved.dataString("id"));
  ASSERT_TRUE(Cached(user).has_value());
  EXPECT_GT(Ttl(user), 28700);

  // A value that does not decode fails without a look at the table.
  ASSERT_TRUE(redis_->set(key, "{not json", std::chrono::seconds(100)).ok());
  // The service is called directly because the endpoint answers 404 with one message for both an
  // undecodable entry and a missing score. Only the service's own error tells them apart.
  const auto service = modules::scores::NewUserScoreService(*db_, *redis_);
  const auto broken = service.GetActiveByID(user);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().message.rfind("解析 Redis 数据失败: ", 0), 0u);
  active = Send(user, "GET", "/api/user/score/");
  EXPECT_EQ(active.status, 404);
  EXPECT_EQ(active.message(), "未找到激活成绩");

  // No score at all.
  const auto nobody = User("nobody");
  EXPECT_EQ(service.GetActiveByID(nobody).error().message, "未找到激活的成绩记录");
  active = Send(nobody, "GET", "/api/user/score/");
  EXPECT_EQ(active.status, 404);
  EXPECT_EQ(active.message(), "未找到激活成绩");
  // Without the trailing slash the path is answered with a redirect, so callers must ask for
  // "/score/".
  EXPECT_EQ(Send(user, "GET", "/api/user/score").status, 301);
}

TEST_F(ScoreEngineTest, RecordsByIdAreTheOwnersOnly) {
  SeedControlLine("本科", 430, 200);
  const auto owner = User("owner");
  const auto saved = Save(owner);
  ASSERT_EQ(saved.status, 200);
  const auto id = saved.dataString("id");

  auto r = Send(owner, "GET", "/api/user/score/" + id);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.dataString("id"), id);
  // A stranger asking for an existing record and the owner asking for an unknown one must get
  // identical answers, so the reply does not reveal that the record exists.
  for (const auto& [user, target] : std::vector<std::pair<std::string, std::string>>{
           {User("stranger"), id}, {owner, "no-such-id-" + run_}}) {
    SCOPED_TRACE(user + " " + target);
    r = Send(user, "GET", "/api/user/score/" + target);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.message(), "记录不存在");
    EXPECT_TRUE(r.data().isNull());
  }
}

TEST_F(ScoreEngineTest, BadSubmissionsWriteNothing) {
  const auto user = User("stu");
  struct Case {
    std::string body, message;
  };
  auto noCultural = SaveBody();
  // Replaces only the opening quote, which turns the key into "XCulturalScore". The body stays
  // valid JSON and merely lacks the required field.
  noCultural.replace(noCultural.find("\"CulturalScore\""), 1, "\"X");
  auto badTrack = SaveBody();
  // The first match is the value of CognitioPolyclinic. The replaced length is counted in bytes,
  // six for these two characters in UTF-8.
  badTrack.replace(badTrack.find("文科"), std::string("文科").size(), "物理组");
  // The first two fail while the body is read and share one message; the third reads well and is
  // refused by validation, which names the reason.
  const std::vector<Case> cases = {
      {"{", "参数错误"},
      {noCultural, "参数错误"},
      {badTrack, "校验失败: 考试类型必须是'文科'或'理科'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const auto r = Send(user, "POST", "/api/user/score/save-score", c.body);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.message(), c.message);
  }
  EXPECT_TRUE(ScoresOf(user).empty());
}

TEST_F(ScoreEngineTest, StoredTextLongerThanItsColumnIsRefusedAndFittingTextIsStored) {
  const auto user = User("stu");
  // Lengths count characters: 64 four-byte characters fit VARCHAR(64), 65 do not.
  std::string fits;
  // Each character takes four bytes, so the text is 64 characters but 256 bytes long. A limit
  // counted in bytes would refuse it.
  for (int i = 0; i < 64; ++i) fits += "\xF0\x9F\x98\x80";  // U+1F600
  const auto withProvince = [this](const std::string& province) {
    std::string body = SaveBody();
    body.replace(body.find("北京"), std::string("北京").size(), province);
    return body;
  };
  struct Case {
    std::string body, message;
  };
  const std::vector<Case> cases = {
      {withProvince(std::string(100, 'x')), "校验失败: Province长度不能超过64个字符"},
      {withProvince(fits + "\xF0\x9F\x98\x80"), "校验失败: Province长度不能超过64个字符"},
  };
  for (const auto& c : cases) {
    const auto r = Send(user, "POST", "/api/user/score/save-score", c.body);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.message(), c.message);
  }
  EXPECT_TRUE(ScoresOf(user).empty());
  // Exactly 64 characters is still allowed; the case above with one more was refused.
  const auto stored = Send(user, "POST", "/api/user/score/save-score", withProvince(fits));
  EXPECT_EQ(stored.status, 200) << stored.message();
  EXPECT_EQ(ScoresOf(user).size(), 1u);
}

TEST_F(ScoreEngineTest, CandidateSelectionAttachesUsableHistory) {
  auto both = Major("a");
  Seed(both);
  SeedHistory(both, "2025", 240, 200);
  SeedHistory(both, "2024", 230, 200);
  SeedHistory(both, "2023", 220, 200);  // not a year the engine reads
  auto only2024 = Major("b");
  Seed(only2024);
  SeedHistory(only2024, "2024", 230, 200);
  // This row and the next are both for 2025 and each lacks something the engine needs, so major b
  // must end up with 2024 alone.
  SeedHistory(only2024, "2025", 0, 200);                     // no admission line
  SeedHistory(only2024, "2025", 250, 200, "文*0+专*1", "");  // no rule (NULL)
  auto science = Major("c");
  // Same category but the other track, so the selection for 文科 must leave it out and return two
  // candidates.
  science.Category = "理科";
  Seed(science);

  const modules::engine::CandidateSelector selector;
  Log().clear();
  auto candidates = selector.Select(*db_, {category_, "文科"});
  ASSERT_TRUE(candidates.ok()) << candidates.error().message;
  // Two statements for two candidates, one for the majors and one for all their history; nothing
  // is read major by major.
  EXPECT_EQ(Log().sql.size(), 2u);
  ASSERT_EQ(candidates->size(), 2u);
  // The selection's order is not part of what is tested, so the list is sorted before positions
  // are used.
  std::sort(candidates->begin(), candidates->end(),
            [](const auto& x, const auto& y) { return x.MajorCode < y.MajorCode; });
  const auto& a = (*candidates)[0];
  ASSERT_EQ(a.HistoryMajorEnrollMap.size(), 2u);
  EXPECT_EQ(a.HistoryMajorEnrollMap.at("2025").AdmissionLine, 240);
  EXPECT_EQ(a.HistoryMajorEnrollMap.at("2024").ControlLine, 200);
  // SeedHistory sets no enrollment count, and the unset value must arrive as 0.
  EXPECT_EQ(a.HistoryMajorEnrollMap.at("2024").EnrollmentCount, 0);
  EXPECT_EQ(a.PrivateRulesEnrollProbability, "文过专排");
  EXPECT_EQ(a.State, "1");
  const auto& b = (*candidates)[1];
  ASSERT_EQ(b.HistoryMajorEnrollMap.size(), 1u);
  EXPECT_EQ(b.HistoryMajorEnrollMap.count("2024"), 1u);

  // No candidate: the history query still runs and the list is empty.
  Log().clear();
  candidates = selector.Select(*db_, {category_ + "-none", "文科"});
  ASSERT_TRUE(candidates.ok());
  EXPECT_TRUE(candidates->empty());
  EXPECT_EQ(Log().sql.size(), 2u);
}

}  // namespace

// Students save at the same time: each save holds its transaction while it writes its rows,
// and none of them may fail because another student's save locked a neighbouring range.
TEST_F(ScoreEngineTest, ConcurrentSavesOfDifferentStudentsAllSucceed) {
  SeedControlLine("本科", 430, 200);
  // Many candidates make each save write 250 rows, so the transactions stay open long enough to
  // overlap.
  for (int i = 0; i < 250; ++i) Seed(Major("m" + std::to_string(i)));
  constexpr int kStudents = 6;
  constexpr int kSavesEach = 3;
  std::vector<std::string> students;
  // All ids are registered here, before any thread starts, because User() changes users_ without a
  // lock.
  for (int s = 0; s < kStudents; ++s) students.push_back(User("par" + std::to_string(s)));

  std::mutex mu;
  std::vector<std::string> failures;
  std::vector<std::thread> threads;
  for (const auto& student : students) {
    threads.emplace_back([&, student] {
      for (int n = 0; n < kSavesEach; ++n) {
        const auto reply = Save(student, 400 + n);
        if (reply.status != 200) {
          // Threads only collect their failures under this lock; the result is judged once, after
          // all of them have been joined.
          std::lock_guard lock(mu);
          failures.push_back(student + ": " + reply.message());
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_TRUE(failures.empty()) << failures.size() << " failed saves, first: "
                                << (failures.empty() ? "" : failures.front());
  // Three saves each must leave three scores with one active, so every save also retired the one
  // before it, even under load.
  for (const auto& student : students) {
    const auto scores = ScoresOf(student);
    EXPECT_EQ(scores.size(), static_cast<std::size_t>(kSavesEach));
    EXPECT_EQ(std::count_if(scores.begin(), scores.end(),
                            [](const ZqUserScore& s) { return s.State == "1"; }),
              1);
  }
}

// ---- score history: activate an older score, delete one, keep a bounded number ----

class ScoreHistoryTest : public ScoreEngineTest {
 protected:
  void SetUp() override {
    // Must run first: the controller built below needs db_ and redis_, and its routes join those
    // already on engine_.
    ScoreEngineTest::SetUp();
    // The configuration belongs to the whole process, so this copy is kept to undo what
    // KeepPerStudent changes.
    savedConfig_ = config::AppConfig();
    // The forms, whose scores the history must keep.
    volunteers_ = modules::forms::NewVolunteerController(*db_, *redis_);
    auto api = engine_.group("/api", {TestLogin});
    volunteers_->RegisterRoutes(api);
  }
  void TearDown() override {
    // Comes before the open_ check, so the configuration is restored in every case and a small
    // limit does not reach later tests.
    config::SetAppConfig(savedConfig_);
    if (open_) {
      // The entries are found through their form's owner, so they must be deleted before the
      // forms. Once the forms were gone the subquery would find nothing.
      for (const auto& user : users_) {
        (void)db_->exec(
            "DELETE FROM zq_volunteer_record WHERE volunteer_id IN (SELECT id FROM zq_volunteer "
            "WHERE create_by = ?)",
            {user});
        (void)db_->exec("DELETE FROM zq_volunteer WHERE create_by = ?", {user});
        (void)db_->exec("DELETE FROM sys_user WHERE id = ?", {user});
      }
    }
    ScoreEngineTest::TearDown();
  }

  // Saves `count` scores of `user`, oldest first, their creation times apart.
  std::vector<std::string> SaveScores(const std::string& user, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
      const auto r = Save(user, 480 + i);
      // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
      // returns a value. A failed save adds an empty id to the list.
      EXPECT_EQ(r.status, 200) << r.message();
      ids.push_back(r.dataString("id"));
      // Pruning goes by age, so two scores created in the same millisecond would leave open which
      // of them is the oldest.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ids;
  }

  // Returns a list rather than a single id so that a test notices both no active score and more
  // than one.
  std::vector<std::string> ActiveIDs(const std::string& user) {
    std::vector<std::string> ids;
    for (const auto& s : ScoresOf(user))
      if (s.State == "1") ids.push_back(s.ID);
    return ids;
  }

  // A set, because the rows come sorted by id while tests list the scores by age; the comparison
  // is then free of order.
  std::set<std::string> IDsOf(const std::string& user) {
    std::set<std::string> ids;
    for (const auto& s : ScoresOf(user)) ids.insert(s.ID);
    return ids;
  }

  // Starts from the saved configuration each time, so a second call replaces the first limit. The
  // new limit shows its effect at the next save, which does the pruning.
  void KeepPerStudent(std::int64_t keep) {
    auto cfg = savedConfig_;
    cfg.Score.KeepPerStudent = keep;
    config::SetAppConfig(cfg);
  }

  // A form of `user` on their active score holding the worked example's major; its id.
  std::string MakeForm(const std::string& user) {
    // The body names no score, so the form lands on whichever one is active at that moment. Major
    // M-a must already be seeded and have a row under that score.
    const auto r = Send(user, "POST", "/api/user/volunteer",
                        R"({"volunteerName":"我的志愿单","entries":[{"schoolCode":"S)" + run_ +
                            R"(","majorCode":"M-a","fctj":1}]})");
    EXPECT_EQ(r.status, 200) << r.message();
    return r.status == 200 ? r.dataString("id") : "";
  }

  config::AppConfigRecord savedConfig_;
  std::unique_ptr<modules::forms::VolunteerController> volunteers_;
};

TEST_F(ScoreHistoryTest, ActivateMakesAnOlderScoreTheOneActiveAndCachedScore) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");
  const auto ids = SaveScores(user, 3);

  const auto activated = Send(user, "PUT", "/api/user/score/" + ids[0] + "/activate");
  ASSERT_EQ(activated.status, 200) << activated.message();
  EXPECT_EQ(activated.dataString("id"), ids[0]);
  EXPECT_EQ(activated.dataString("state"), "1");
  // Comparing the whole list also shows that ids[2], active until now, was retired.
  EXPECT_EQ(ActiveIDs(user), std::vector<std::string>{ids[0]});
  // The cache holds the stored record of the activated score, and readers are served it.
  const auto stored = ScoresOf(user);
  const auto first = std::find_if(stored.begin(), stored.end(),
                                  [&](const ZqUserScore& s) { return s.ID == ids[0]; });
  ASSERT_NE(first, stored.end());
  EXPECT_EQ(Cached(user), record::ToJson(*first));
  EXPECT_EQ(Send(user, "GET", "/api/user/score/").dataString("id"), ids[0]);
  // Exactly one row means activation neither removed the old rows nor computed a second set.
  EXPECT_EQ(RowsOf(ids[0]).size(), 1u) << "its calculation rows are used again";

  // Activating the active score changes nothing; a later save takes over as usual.
  EXPECT_EQ(Send(user, "PUT", "/api/user/score/" + ids[0] + "/activate").status, 200);
  EXPECT_EQ(ActiveIDs(user), std::vector<std::string>{ids[0]});
  const auto next = Save(user, 490);
  ASSERT_EQ(next.status, 200);
  EXPECT_EQ(ActiveIDs(user), std::vector<std::string>{next.dataString("id")});
  EXPECT_EQ(Send(user, "GET", "/api/user/score/").dataString("id"), next.dataString("id"));
}

TEST_F(ScoreHistoryTest, DeleteRemovesARetiredScoreWithItsRowsButNeverTheActiveOne) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");
  const auto ids = SaveScores(user, 2);  // ids[1] is active

  const auto refused = Send(user, "DELETE", "/api/user/score/" + ids[1]);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.message(), "不能删除正在使用的成绩");
  // A refused delete must leave both scores in place.
  EXPECT_EQ(IDsOf(user), (std::set<std::string>{ids[0], ids[1]}));

  const auto deleted = Send(user, "DELETE", "/api/user/score/" + ids[0]);
  ASSERT_EQ(deleted.status, 200) << deleted.message();
  EXPECT_EQ(IDsOf(user), std::set<std::string>{ids[1]});
  EXPECT_TRUE(RowsOf(ids[0]).empty());
  EXPECT_EQ(RowsOf(ids[1]).size(), 1u);
  EXPECT_EQ(ActiveIDs(user), std::vector<std::string>{ids[1]});
  EXPECT_NE(Cached(user)->find(ids[1]), std::string::npos);
}

TEST_F(ScoreHistoryTest, AnotherStudentsOrAnUnknownScoreIsNotFound) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto owner = User("owner");
  const auto ids = SaveScores(owner, 2);
  const auto stranger = User("stranger");
  SaveScores(stranger, 1);
  const auto before = ScoresOf(owner);

  // The stranger tries a retired score and the active one. Both must give 404: a 400 for the
  // active one would mean its state was checked before its owner.
  const struct {
    std::string user, method, target;
  } cases[] = {
      {stranger, "PUT", ids[0] + "/activate"},
      {stranger, "DELETE", ids[0]},
      {stranger, "DELETE", ids[1]},
      {owner, "PUT", "no-such-id/activate"},
      {owner, "DELETE", "no-such-id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target);
    const auto r = Send(c.user, c.method, "/api/user/score/" + c.target);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.message(), "记录不存在");
  }
  // Compares every field of every score as text; this works because ScoresOf returns them in the
  // same order both times.
  EXPECT_EQ(record::ToJson(ScoresOf(owner)), record::ToJson(before));
  EXPECT_EQ(RowsOf(ids[0]).size(), 1u);
  EXPECT_EQ(ActiveIDs(stranger).size(), 1u);
}

TEST_F(ScoreHistoryTest, SavePrunesTheOldestRetiredScoresWithTheirRows) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");

  KeepPerStudent(0);  // the default: ten
  const auto eleven = SaveScores(user, 11);
  // Eleven saves against a limit of ten: only eleven[0], the oldest, is gone.
  EXPECT_EQ(IDsOf(user), std::set<std::string>(eleven.begin() + 1, eleven.end()));
  EXPECT_TRUE(RowsOf(eleven[0]).empty());

  KeepPerStudent(3);
  const auto ids = SaveScores(user, 2);
  // The limit includes the active score, so 3 means ids[1] as the active one plus the two newest
  // retired ones, ids[0] and eleven[10].
  EXPECT_EQ(IDsOf(user), (std::set<std::string>{eleven[10], ids[0], ids[1]}));
  EXPECT_EQ(CalculationRowsOfRun(), 3) << "one row per kept score";

  // The active score is kept whatever its age; the oldest retired ones go first.
  ASSERT_EQ(Send(user, "PUT", "/api/user/score/" + eleven[10] + "/activate").status, 200);
  KeepPerStudent(2);
  const auto last = SaveScores(user, 1);
  // The save retires eleven[10] again, leaving one retired place. It goes to ids[1], the newest by
  // creation, so having been active lately does not make an old score younger.
  EXPECT_EQ(IDsOf(user), (std::set<std::string>{ids[1], last[0]}));
  EXPECT_EQ(ActiveIDs(user), last);
  EXPECT_EQ(CalculationRowsOfRun(), 2);
}

// A form names its majors through its score's calculation rows: pruning passes its score by
// (and does not count it), deleting it is refused, and the form still reads its majors.
TEST_F(ScoreHistoryTest, AFormsScoreOutlivesPruningAndCannotBeDeleted) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");
  KeepPerStudent(2);

  // A fractional professional mark, so that the converted score has four decimals.
  const auto first = Send(user, "POST", "/api/user/score/save-score", SaveBody(480, 228.3456));
  ASSERT_EQ(first.status, 200) << first.message();
  const auto formScore = first.dataString("id");
  const auto form = MakeForm(user);
  ASSERT_FALSE(form.empty());

  const auto later = SaveScores(user, 4);
  // The form's score stays; the others are bounded as before: the active one and one more.
  EXPECT_EQ(IDsOf(user), (std::set<std::string>{formScore, later[2], later[3]}));
  const auto rows = RowsOf(formScore);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(CalculationRowsOfRun(), 3);

  const auto read = Send(user, "GET", "/api/user/volunteer/" + form);
  ASSERT_EQ(read.status, 200) << read.message();
  EXPECT_EQ(read.dataString("scoreId"), formScore);
  const auto& entries = read.data().find("entries")->asArray();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].find("majorName")->asString(), "专业-a");
  // The calculation row's converted score (the list's), to two decimals.
  EXPECT_DOUBLE_EQ(rows[0].StudentOldConvertedScore, 228.3456);
  // The form shows the same figure rounded, 228.3456 to 228.35, while the stored row keeps its
  // decimals.
  EXPECT_DOUBLE_EQ(entries[0].find("studentConvertedScore")->asDouble(), 228.35);

  // The active score's refusal comes first, also when a form uses it.
  const auto onActive = MakeForm(user);
  const struct {
    std::string id, message;
  } refusals[] = {{formScore, "该成绩已被志愿单使用"}, {later[3], "不能删除正在使用的成绩"}};
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.id);
    const auto r = Send(user, "DELETE", "/api/user/score/" + c.id);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.message(), c.message);
  }
  EXPECT_EQ(IDsOf(user), (std::set<std::string>{formScore, later[2], later[3]}));
  EXPECT_EQ(RowsOf(formScore).size(), 1u);

  // Without its form the score is pruned like any other.
  ASSERT_EQ(Send(user, "DELETE", "/api/user/volunteer/" + form).status, 200);
  const auto next = SaveScores(user, 1);
  // later[3] stays for the form made on it, uncounted: later[2] is the one retired score kept.
  EXPECT_EQ(IDsOf(user), (std::set<std::string>{later[2], later[3], next[0]}));
  EXPECT_TRUE(RowsOf(formScore).empty());
}

// Only the student's own forms hold a score: one of another owner naming it does not.
TEST_F(ScoreHistoryTest, AnotherOwnersFormHoldsNoScore) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");
  // The foreign owner also comes from User(), so TearDown deletes the forms inserted for it below.
  const auto other = User("other");
  const auto ids = SaveScores(user, 3);
  // Written directly to the table, since the form endpoint always uses the sender's own active
  // score. ids[2] is active; the other two are retired.
  for (const auto& id : {ids[0], ids[1]}) {
    ASSERT_TRUE(db_->exec("INSERT INTO zq_volunteer (id, volunteer_name, score_id, create_by) "
                          "VALUES (?, ?, ?, ?)",
                          {common::GenerateStringID(), "别人的", id, other})
                    .ok());
  }

  const auto deleted = Send(user, "DELETE", "/api/user/score/" + ids[1]);
  EXPECT_EQ(deleted.status, 200) << deleted.message();
  // A limit of 1 leaves room for the active score alone, so ids[0] has to go even though a foreign
  // form names it.
  KeepPerStudent(1);
  const auto last = SaveScores(user, 1);
  EXPECT_EQ(IDsOf(user), std::set<std::string>{last[0]});
}

// Activations and saves of one student queue on the account row: whatever their order, one
// score ends active and the cache names it.
TEST_F(ScoreHistoryTest, ConcurrentActivationsAndSavesLeaveOneActiveScoreInTheCache) {
  SeedControlLine("本科", 430, 200);
  SeedWorkedExample();
  const auto user = User("stu");
  // Creates the account row the threads are to queue on; the other tests save without one.
  ASSERT_TRUE(db_->exec("INSERT INTO sys_user (id, username) VALUES (?, ?)", {user, user}).ok());
  const auto ids = SaveScores(user, 3);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int n = 0; n < 4; ++n) {
        // Threads 0 and 2 activate while 1 and 3 save, so both kinds of change compete for the
        // same student.
        if (t % 2 == 0) {
          // Thread 0 goes through ids 0, 1, 2, 0 and thread 2 through 2, 0, 1, 2, so at equal
          // steps they ask for different scores.
          const auto& id = ids[static_cast<std::size_t>((n + t) % 3)];
          Send(user, "PUT", "/api/user/score/" + id + "/activate");
        } else {
          Save(user, 450 + n);
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto active = ActiveIDs(user);
  ASSERT_EQ(active.size(), 1u);
  ASSERT_TRUE(Cached(user).has_value());
  // Searches for the id together with its key, so the same text in another field of the cached
  // record would not count.
  EXPECT_NE(Cached(user)->find("\"id\":\"" + active[0] + "\""), std::string::npos);
  EXPECT_EQ(Send(user, "GET", "/api/user/score/").dataString("id"), active[0]);
}
