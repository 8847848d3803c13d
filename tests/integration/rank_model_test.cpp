// The rank model over the real MariaDB and Redis, through the endpoints served in-process: with
// rank tables of the score's province, track, category and years a save stores rank-model rows
// the list, the what-if, the export and explain answer as such; without them the same plans get
// what the line model gives. Every test seeds its rows under a professional category and school
// codes unique to the run and removes them afterwards.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/score_simulate_controller.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/scores/user_score_controller.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqScoreRank;
using record::JsonValue;

// Used for the column check in HasRankTables. The statements in TearDown and in the first test
// spell the table name out themselves, so a new table name has to be changed there too.
constexpr const char* kCalcTable = "zq_calculation_major_2025_2";

// Φ((1100 − 1000) ÷ 100·√2): the student at rank 1000, the lines of 2025 and 2024 at 1000 and
// 1200.
constexpr double kRankProbability = 76.0249938907;
// The line model of the same student on a plan of 文*0.5+专*0.5: (364 − 315) ÷ 50 × 75.
constexpr double kMixedProbability = 73.5;

// A missing key and a value that is not a string both give "<absent>", so a comparison with the
// expected text fails readably instead of dereferencing null. An empty string that was really sent
// stays distinguishable from a field that was not.
std::string Str(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isString() ? m->asString() : "<absent>";
}
// The fallback -1 lies outside the probabilities, ranks and spreads compared here, so a missing or
// non-numeric field cannot pass for an expected value.
double Num(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isNumber() ? m->asDouble() : -1;
}
// True only for a key that is present with the value null; a missing key gives false. The test of
// the line model thus requires the answer to carry "rank" explicitly as null.
bool IsNull(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isNull();
}
// Serves two shapes of array: plain strings, as in "steps", and objects read by their "term", as
// in "glossary". A missing key or a value that is no array gives an empty list, on which every
// Contains fails.
std::vector<std::string> Texts(const JsonValue& v, std::string_view key) {
  std::vector<std::string> out;
  if (const auto* m = v.find(key); m != nullptr && m->isArray())
    for (const auto& item : m->asArray())
      out.push_back(item.isString() ? item.asString() : Str(item, "term"));
  return out;
}
// Compares whole strings, not parts, so a step has to match its expected sentence to the last
// character.
bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const auto& t : texts)
    if (t == text) return true;
  return false;
}

// SetUp leaves the plans seeded but no rank table and no saved score. A test that wants the rank
// model calls SeedRankTables first and Save after it, because the model of the stored rows is
// settled by the tables present at the save; the list, export and explanation are read after that.
class RankModelTest : public ::testing::Test {
 protected:
  // A fatal assertion here, or in SeedPlans, keeps the test body from running, but gtest still
  // calls TearDown, which is why that one begins by checking db_.
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable: " << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    run_ = common::NewUUID().substr(0, 8);
    category_ = "位次测试-" + run_;
    user_ = "rank-" + run_;
    // Stands in for the login: the user id is taken from the X-Test-User header that Send fills
    // with user_, so the saved score belongs to this run's user and TearDown can find it by
    // create_by.
    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header("X-Test-User");
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    scores_ = modules::scores::NewUserScoreController(*db_, *redis_);
    majors_ = modules::recommend::NewUserMajorController(*db_, *redis_);
    explain_ = modules::recommend::NewMajorExplainController(*db_, *redis_);
    simulate_ = modules::recommend::NewScoreSimulateController(*db_);
    scores_->RegisterRoutes(api);
    majors_->RegisterRoutes(api);
    explain_->RegisterRoutes(api);
    simulate_->RegisterRoutes(api);
    // Comes after run_ and category_ are set, since the seeded codes and categories are built from
    // them.
    SeedPlans();
  }

  // The calculation rows are found through the user's scores, so they have to go before
  // zq_user_score is emptied; in the other order the subquery would find nothing and they would
  // stay behind. Results are discarded so that one failed delete does not keep the rest from
  // running.
  void TearDown() override {
    if (!db_) return;
    auto& db = *db_;
    (void)db.exec(
        "DELETE FROM zq_calculation_major_2025_2 WHERE score_id IN "
        "(SELECT id FROM zq_user_score WHERE create_by = ?)",
        {user_});
    (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {user_});
    (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user_);
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                  {category_});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_school WHERE id LIKE ?", {Code("%")});
    // The rank table may not exist in the test database, so its rows are deleted under the same
    // condition under which the tests seed them.
    if (HasRankTables())
      (void)db.exec("DELETE FROM zq_score_rank WHERE major_type = ?", {category_});
  }

  // Needs both the rank table and the probability_model column of the calculation table. The tests
  // that expect stored rank rows skip themselves when either is absent.
  [[nodiscard]] bool HasRankTables() const {
    return modules::engine::RankTableMapper::Available(*db_) &&
           db_->hasColumn(kCalcTable, "probability_model");
  }
  // With run_ = "1a2b3c4d", Code("s") is "R1a2b3c4ds" and Code("%") is the LIKE pattern
  // "R1a2b3c4d%", which covers the run's school codes in TearDown.
  [[nodiscard]] std::string Code(const std::string& school) const { return "R" + run_ + school; }

  // Three plans of one school against the control line 430/200: "rank" (by the cultural score,
  // lines 510 in 2025 and 520 in 2024), "single" (the same, 2025's 505 only) and "mixed"
  // (文*0.5+专*0.5, which no table ranks; lines 370 and 360 over a converted control line of 315).
  void SeedPlans() {
    // One value serves as the school's id and as the child's school_code, and the plans and their
    // history carry it too, so a single pattern removes them from the four tables.
    const std::string school = Code("s");
    ASSERT_TRUE(db_->exec("INSERT INTO zq_school (id, school_name, province) VALUES (?,?,?)",
                          {school, "位次学院", "北京"}));
    ASSERT_TRUE(db_->exec(
        "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
        {school + "-child", school, "位次学院", school}));
    modules::admissions::ZqHistoryScoreControlLine line;
    line.ID = common::NewUUID();
    line.Year = "2026";
    line.ProfessionalCategory = category_;
    line.Category = "文科";
    line.Batch = "本科";
    line.CulturalScore = 430;
    line.SpecialScore = 200;
    ASSERT_TRUE(db::Insert(*db_, line.TableName(), line).ok());
    struct Seed {
      std::string key, rule, op;
      std::vector<std::pair<std::string, double>> lines;
      double control;
    } const seeds[] = {
        {"rank", "专过文排", "文*1+专*0", {{"2025", 510}, {"2024", 520}}, 430},
        {"single", "专过文排", "文*1+专*0", {{"2025", 505}}, 430},
        {"mixed", "文过专排", "文*0.5+专*0.5", {{"2025", 370}, {"2024", 360}}, 315},
    };
    for (const auto& s : seeds) {
      modules::admissions::ZqSchoolMajor m;
      m.ID = school + "-" + s.key;
      m.SchoolCode = school;
      m.MajorCode = "M-" + s.key;
      m.MajorName = "专业-" + s.key;
      m.MajorType = category_;
      m.Category = "文科";
      m.Batch = "本科";
      m.State = "1";
      m.EnrollmentCode = "01";
      m.PlanNum = 3;
      m.RulesEnrollProbability = m.PrivateRulesEnrollProbability = s.rule;
      m.PrivateProbabilityOperator = s.op;
      ASSERT_TRUE(db::Insert(*db_, m.TableName(), m).ok());
      // Each history row repeats the plan's school, major, category and batch and differs in year
      // and line. "single" gets one such row, which leaves it without a spread of its own.
      for (const auto& [year, admission] : s.lines) {
        ZqHistoryMajorEnroll h;
        h.ID = common::NewUUID();
        h.SchoolCode = school;
        h.MajorName = m.MajorName;
        h.MajorCode = m.MajorCode;
        h.MajorType = category_;
        h.Category = "文科";
        h.Batch = "本科";
        h.Year = year;
        h.AdmissionLine = admission;
        h.ControlLine = s.control;
        h.ProbabilityOperator = s.op;
        h.RulesEnrollProbability = s.rule;
        ASSERT_TRUE(db::Insert(*db_, h.TableName(), h).ok());
      }
    }
  }

  // The cultural tables of 北京 文科 of the run's category: this season 500 at rank 1000; 2025's
  // line 510 at 1000 (505 just behind it, at 1001); 2024's 520 at 1200.
  void SeedRankTables() {
    // Each row is score, count at that score, cumulative count. The cumulative is the previous one
    // plus the count, as in 2024: 500, 500 + 700 = 1200, 1200 + 800 = 2000, so every table ends at
    // a cohort of 2000. Keep this sum when changing a row, since the expected ranks are read from
    // the cumulative column.
    const struct {
      const char* year;
      std::vector<std::array<double, 3>> rows;
    } tables[] = {
        {"2026", {{520, 500, 500}, {500, 500, 1000}, {480, 1000, 2000}}},
        {"2025", {{530, 400, 400}, {510, 600, 1000}, {490, 1000, 2000}}},
        {"2024", {{540, 500, 500}, {520, 700, 1200}, {495, 800, 2000}}},
    };
    for (const auto& t : tables) {
      for (const auto& [score, count, cumulative] : t.rows) {
        ZqScoreRank r;
        r.ID = common::NewUUID();
        r.ExamProvince = "北京";
        r.Year = t.year;
        r.Category = "文科";
        r.MajorType = category_;
        // Only the cultural score gets tables. "rank" and "single" weigh it at 1 and the special
        // score at 0, so they can be ranked; "mixed" cannot and falls back to the line model.
        r.ScoreKind = "cultural";
        r.Score = score;
        r.Count = static_cast<std::int64_t>(count);
        r.Cumulative = static_cast<std::int64_t>(cumulative);
        ASSERT_TRUE(db::Insert(*db_, ZqScoreRank::TableName(), r).ok());
      }
    }
  }

  // data() dereferences the result of find unchecked, so it may be called only on an answer that
  // parsed as JSON and has a "data" member; the CSV export is read through raw.
  struct Reply {
    int status = 0;
    std::string raw;
    JsonValue body;
    [[nodiscard]] const JsonValue& data() const { return *body.find("data"); }
  };
  Reply Send(const std::string& method, const std::string& target, const std::string& body = {}) {
    web::Request req;
    req.method = method;
    req.target = target;
    req.headers = {{"X-Test-User", user_}, {"Content-Type", "application/json"}};
    req.body = body;
    req.peerIp = "127.0.0.1";
    const auto resp = engine_.serve(std::move(req));
    // A status of 0 means the handler set none and is counted as 200.
    Reply reply{resp.status == 0 ? 200 : resp.status, resp.body, {}};
    // When the body is not JSON, as with the export, body keeps its default value and raw still
    // holds the text.
    if (auto parsed = record::ParseJson(resp.body)) reply.body = std::move(*parsed);
    return reply;
  }
  // The save and the what-if send this same body, so their results can be compared. Province and
  // category have to match the seeded rank tables. The scores 500 and 228 give "mixed" 500 × 0.5 +
  // 228 × 0.5 = 364.
  [[nodiscard]] std::string ScoreBody() const {
    return R"({"CognitioPolyclinic":"文科","SubjectList":["历史"],"ProfessionalCategory":")" +
           category_ +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":228,"CulturalScore":500,"EnglishScore":100,"ChineseScore":110,)"
           R"("Province":"北京"})";
  }
  void Save() {
    const auto saved = Send("POST", "/api/user/score/save-score", ScoreBody());
    ASSERT_EQ(saved.status, 200) << saved.raw;
  }
  // The rows of a list-shaped answer, by major code.
  static std::map<std::string, JsonValue> Rows(const JsonValue& list) {
    // Rows with the same major code collapse into the last one, so a size of 3 in the tests means
    // three distinct codes.
    std::map<std::string, JsonValue> rows;
    if (const auto* items = list.find("items"); items != nullptr && items->isArray())
      for (const auto& row : items->asArray()) rows[Str(row, "majorCode")] = row;
    return rows;
  }
  // The page size of 100 keeps the three plans on one page. Here the items sit under data.list,
  // while the what-if has them directly under data, hence the different arguments to Rows.
  std::map<std::string, JsonValue> ListRows() {
    const auto list = Send("GET", "/api/user/major/list?size=100");
    EXPECT_EQ(list.status, 200) << list.raw;
    return Rows(*list.data().find("list"));
  }
  Reply Explain(const std::string& key) {
    return Send("GET", "/api/user/major/explain?schoolCode=" + Code("s") + "&majorCode=M-" + key);
  }

  // Members are destroyed in reverse order, so the controllers go before the engine, and the
  // connections they were built on go last. Keep the connections declared first.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  std::string run_, category_, user_;
  web::Engine engine_;
  std::unique_ptr<modules::scores::UserScoreController> scores_;
  std::unique_ptr<modules::recommend::UserMajorController> majors_;
  std::unique_ptr<modules::recommend::MajorExplainController> explain_;
  std::unique_ptr<modules::recommend::ScoreSimulateController> simulate_;
};

TEST_F(RankModelTest, WithRankTablesTheRowsAreJudgedByRankAndSaySo) {
  if (!HasRankTables()) GTEST_SKIP() << "no zq_score_rank or probability_model (documented tables)";
  SeedRankTables();
  Save();
  auto rows = ListRows();
  // Checked before the rows are read, because operator[] would quietly add an empty row for a
  // missing code.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Str(rows["M-rank"], "probabilityModel"), "rank");
  // The lines' ranks 1000 and 1200 average 1100 and each lies 100 away; the sample deviation over
  // two values is √((100² + 100²) ÷ 1) = 141.42. The student at 1000 is 0.7071 of that ahead,
  // which gives 76.02.
  EXPECT_NEAR(Num(rows["M-rank"], "enrollProbability"), kRankProbability, 1e-9);
  EXPECT_EQ(Str(rows["M-mixed"], "probabilityModel"), "line");
  EXPECT_DOUBLE_EQ(Num(rows["M-mixed"], "enrollProbability"), kMixedProbability);
  // One year: the spread is the median of the save's majors with two (here "rank", 141.42),
  // not the floor: Φ((1001 − 1000) ÷ 141.42).
  EXPECT_EQ(Str(rows["M-single"], "probabilityModel"), "rank");
  // The floor would be max(20, 1001 × 5%) = 50.05 and give about 50.8, so this tolerance tells the
  // two spreads apart.
  EXPECT_NEAR(Num(rows["M-single"], "enrollProbability"), 50.2820924410, 1e-9);
  auto stored = db_->query(
      "SELECT major_code, probability_model FROM zq_calculation_major_2025_2 "
      "WHERE school_code = ? ORDER BY major_code",
      {Code("s")});
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->rows.size(), 3u);
  EXPECT_EQ(stored->rows[0][1].value_or(""), "line");  // M-mixed
  EXPECT_EQ(stored->rows[1][1].value_or(""), "rank");  // M-rank
  EXPECT_EQ(stored->rows[2][1].value_or(""), "rank");  // M-single

  // The what-if judges the same way, rounded for people.
  const auto whatIf = Send("POST", "/api/user/score/simulate?size=100", ScoreBody());
  ASSERT_EQ(whatIf.status, 200) << whatIf.raw;
  auto simulated = Rows(whatIf.data());
  EXPECT_EQ(Str(simulated["M-rank"], "probabilityModel"), "rank");
  // 76.02 rounds to 76 at one decimal, the precision the explanation of "single" shows with 50.3.
  EXPECT_DOUBLE_EQ(Num(simulated["M-rank"], "enrollProbability"), 76);
  EXPECT_EQ(Str(simulated["M-mixed"], "probabilityModel"), "line");

  // The export's last column names the model.
  const auto exported = Send("GET", "/api/user/major/export?format=csv");
  ASSERT_EQ(exported.status, 200);
  EXPECT_NE(exported.raw.find(",评估说明,概率模型\r\n"), std::string::npos);
  EXPECT_NE(exported.raw.find(",76,较稳妥,500,"), std::string::npos) << exported.raw;
  // The line break in the searched text pins the model's name to the end of a row.
  EXPECT_NE(exported.raw.find(",位次模型\r\n"), std::string::npos);
  EXPECT_NE(exported.raw.find(",线差模型\r\n"), std::string::npos);
}

// Runs with or without the rank tables in the database: nothing is seeded for this run's category,
// so there is no table that could rank its plans.
TEST_F(RankModelTest, WithoutRankTablesTheLineModelIsUntouched) {
  Save();
  auto rows = ListRows();
  ASSERT_EQ(rows.size(), 3u);
  // (500 − 430) ÷ ((510 − 430 + 520 − 430) ÷ 2) × 75 and (500 − 430) ÷ 75 × 75.
  EXPECT_NEAR(Num(rows["M-rank"], "enrollProbability"), 70.0 / 85 * 75, 1e-9);
  EXPECT_DOUBLE_EQ(Num(rows["M-single"], "enrollProbability"), 70);
  EXPECT_DOUBLE_EQ(Num(rows["M-mixed"], "enrollProbability"), kMixedProbability);
  // A table without the model's column still names it: with no rank table to read, every
  // assessed row is the line model's.
  for (const auto& [code, row] : rows) EXPECT_EQ(Str(row, "probabilityModel"), "line") << code;
  const auto e = Explain("rank");
  ASSERT_EQ(e.status, 200) << e.raw;
  EXPECT_EQ(Str(e.data(), "probabilityModel"), "line");
  EXPECT_TRUE(IsNull(e.data(), "rank"));
  EXPECT_NE(Str(e.data(), "summary").find("（线差模型）"), std::string::npos);
}

TEST_F(RankModelTest, ExplainShowsTheRankSteps) {
  if (!HasRankTables()) GTEST_SKIP() << "no zq_score_rank or probability_model (documented tables)";
  SeedRankTables();
  Save();
  const auto reply = Explain("rank");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const auto& e = reply.data();
  EXPECT_EQ(Str(e, "probabilityModel"), "rank");
  EXPECT_DOUBLE_EQ(Num(e, "enrollProbability"), 76);
  const auto& rank = *e.find("rank");
  EXPECT_EQ(Str(rank, "scoreKind"), "cultural");
  EXPECT_DOUBLE_EQ(Num(rank, "studentRank"), 1000);
  // The cohort is the last cumulative count of the 2026 table.
  EXPECT_DOUBLE_EQ(Num(rank, "cohort"), 2000);
  EXPECT_DOUBLE_EQ(Num(rank, "meanLineRank"), 1100);
  // The answer carries the spread rounded to two decimals, 141.4213… to 141.42.
  EXPECT_DOUBLE_EQ(Num(rank, "sigma"), 141.42);
  EXPECT_FALSE(rank.find("sigmaFromProvinceDefault")->asBool());
  EXPECT_EQ(Str(rank, "formula"), "概率 = Φ((往年录取线位次均值 − 考生位次) ÷ σ)");
  const auto steps = Texts(e, "steps");
  // The first element is a concatenated std::string, so the others are wrapped as well: a braced
  // list in a range-for needs one common type. In the σ step the floor is max(20, 1100 × 5%) = 55,
  // below 141.42, so the computed spread stands.
  for (const std::string& step : {
           "考生位次：文化成绩 500 在 2026 年一分一段表（北京 文科 " + category_ +
               "，文化成绩，共 2000 人）中的位次为 1000",
           std::string("2024年：录取线 520，在当年一分一段表中的位次为 1200"),
           std::string("2025年：录取线 510，在当年一分一段表中的位次为 1000"),
           std::string("往年录取线位次均值 = (1200 + 1000) ÷ 2 = 1100"),
           std::string("位次波动 σ = 141.42（各年录取线位次的标准差，不低于 max(20, 位次均值 × "
                       "5%) = 55）"),
           std::string("概率 = Φ((往年录取线位次均值 − 考生位次) ÷ σ) = Φ((1100 − 1000) ÷ "
                       "141.42) = Φ(0.71) = 76"),
       })
    EXPECT_TRUE(Contains(steps, step)) << step << "\nin:\n" << reply.raw;
  const auto terms = Texts(e, "glossary");
  for (const char* term : {"位次", "一分一段表", "位次模型"}) EXPECT_TRUE(Contains(terms, term));
  EXPECT_NE(Str(e, "summary").find("按位次模型估算，录取概率约为 76%"), std::string::npos)
      << Str(e, "summary");

  // A one-year major's explanation takes the default spread of the whole save, as stored.
  const auto single = Explain("single");
  ASSERT_EQ(single.status, 200) << single.raw;
  EXPECT_DOUBLE_EQ(Num(single.data(), "enrollProbability"), 50.3);
  const auto& singleRank = *single.data().find("rank");
  // "single" has one past line and so no deviation of its own; it borrows the 141.42 of "rank",
  // the only major of the save with two years, although the explanation asks for "single" alone.
  EXPECT_TRUE(singleRank.find("sigmaFromProvinceDefault")->asBool());
  EXPECT_DOUBLE_EQ(Num(singleRank, "provinceDefaultSigma"), 141.42);
}

}  // namespace
