// The student's rank (位次) and equivalent scores (等位分) against hand-made rank tables in the
// real MariaDB and Redis, through the score routes served in-process: the save stores the rank,
// the score views and the what-if answer it with the history years' equivalents. Each test
// makes its own provinces and art categories, unique to the run, and removes them afterwards.
// Without the rank table (documented tables only) every score answers rank 0 and no equivalents.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/season_data_service.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/engine/rank_table_reads.hpp"
#include "modules/recommend/score_simulate_controller.hpp"
#include "modules/scores/user_score_controller.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

using modules::admissions::DataSet;
using modules::admissions::SeasonDataService;
using record::JsonValue;

constexpr const char* kCalcTable = "zq_calculation_major_2025_2";
constexpr const char* kRankHeader =
    "examProvince,year,category,majorType,scoreKind,score,count,cumulative\n";

struct Reply {
  int status = 0;
  JsonValue body;
  [[nodiscard]] const JsonValue& data() const {
    static const JsonValue none;
    const auto* d = body.find("data");
    return d != nullptr ? *d : none;
  }
};

std::string NumberText(double d) {
  std::string out;
  record::AppendJsonNumber(out, d);
  return out;
}

double Num(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isNumber() ? m->asDouble() : -1;
}

// The equivalent scores of an answer as "year=score" texts, in the answer's order; "<absent>"
// when the key is missing or not an object.
std::vector<std::string> Equivalents(const JsonValue& v) {
  const auto* m = v.find("equivalentScores");
  if (m == nullptr || !m->isObject()) return {"<absent>"};
  std::vector<std::string> out;
  for (const auto& [year, score] : m->asObject())
    out.push_back(year + "=" + (score.isNumber() ? NumberText(score.asDouble()) : "?"));
  return out;
}

class StudentRankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable: " << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    run_ = common::NewUUID().substr(0, 8);
    home_ = "位次省-" + run_;
    other_ = "位次综合省-" + run_;
    art_ = "位次美术-" + run_;
    saved_ = config::AppConfig();
    auto cfg = saved_;
    cfg.Season.HomeProvince = home_;
    cfg.Season.ControlLineYear = "2026";
    cfg.Season.HistoryYears = {"2025", "2024"};
    config::SetAppConfig(cfg);

    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header("X-Test-User");
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    scores_ = modules::scores::NewUserScoreController(*db_, *redis_);
    simulate_ = modules::recommend::NewScoreSimulateController(*db_);
    scores_->RegisterRoutes(api);
    simulate_->RegisterRoutes(api);
  }

  void TearDown() override {
    config::SetAppConfig(saved_);
    if (!db_) return;
    for (const auto& user : users_) {
      (void)db_->exec(std::string("DELETE FROM ") + kCalcTable +
                          " WHERE score_id IN (SELECT id FROM zq_user_score WHERE create_by = ?)",
                      {user});
      (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {user});
      (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);
    }
    if (Ranked()) (void)db_->exec("DELETE FROM zq_score_rank WHERE major_type = ?", {art_});
    if (modules::admissions::ProvinceRuleMapper::Available(*db_))
      (void)db_->exec("DELETE FROM zq_province_rule WHERE province = ?", {other_});
  }

  [[nodiscard]] bool Ranked() const { return modules::engine::RankTableMapper::Available(*db_); }

  // Rows "year,category,kind,score,count,cumulative" of the art category, through the import.
  void SeedTables(const std::string& province, const std::vector<std::string>& rows) {
    std::string csv = kRankHeader;
    for (const auto& row : rows) {
      const auto comma = row.find(',', row.find(',') + 1);  // after the year and the track
      csv += province + "," + row.substr(0, comma) + "," + art_ + row.substr(comma) + "\n";
    }
    const auto imported = SeasonDataService(*db_).Import(DataSet::Ranks, csv, {});
    ASSERT_TRUE(imported.ok()) << imported.error().message;
    ASSERT_TRUE(imported->problems.empty()) << imported->problems.front();
  }

  std::string User(const std::string& name) {
    users_.push_back("rank-" + name + "-" + run_);
    return users_.back();
  }

  Reply Send(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = {}) {
    web::Request req;
    req.method = method;
    req.target = target;
    req.headers = {{"X-Test-User", user}, {"Content-Type", "application/json"}};
    req.body = body;
    req.peerIp = "127.0.0.1";
    const auto resp = engine_.serve(std::move(req));
    Reply reply;
    reply.status = resp.status == 0 ? 200 : resp.status;
    if (auto parsed = record::ParseJson(resp.body)) reply.body = std::move(*parsed);
    return reply;
  }

  std::string Body(const std::string& province, const std::string& track, double cultural,
                   double professional = 228) const {
    const std::string subjects =
        track == "物理类" ? R"(["化学","地理"])" : R"(["历史","政治","地理"])";
    return R"({"CognitioPolyclinic":")" + track + R"(","SubjectList":)" + subjects +
           R"(,"ProfessionalCategory":")" + art_ +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":)" +
           NumberText(professional) + R"(,"CulturalScore":)" + NumberText(cultural) +
           R"(,"EnglishScore":100,"ChineseScore":100,"Province":")" + province + R"("})";
  }

  std::int64_t StoredRanking(const std::string& scoreID) const {
    auto rs = db_->query("SELECT ranking FROM zq_user_score WHERE id = ?", {scoreID});
    EXPECT_TRUE(rs.ok() && !rs->rows.empty());
    if (!rs || rs->rows.empty()) return -1;
    return std::stoll(rs->rows[0][0].value_or("-1"));
  }

  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  web::Engine engine_;
  std::unique_ptr<modules::scores::UserScoreController> scores_;
  std::unique_ptr<modules::recommend::ScoreSimulateController> simulate_;
  std::string run_, home_, other_, art_;
  config::AppConfigRecord saved_;
  std::vector<std::string> users_;
};

// The tables of one piece of work are read once: a save's rank and its pass, a page of scores.
TEST_F(StudentRankTest, ATableReadForTheWorkIsReadOnceEvenWhenMissing) {
  if (!Ranked()) GTEST_SKIP() << "the test database has no zq_score_rank (documented tables only)";
  SeedTables(home_, {"2026,文科,cultural,600,2,2", "2026,文科,cultural,550,3,5"});
  std::atomic<int> statements = 0;
  auto counted = test_support::OpenTestDatabase(
      [&](db::Options& o) { o.onStatement = [&](std::chrono::nanoseconds) { ++statements; }; });
  ASSERT_TRUE(counted.ok()) << counted.error().message;
  auto& db = **counted;
  modules::engine::RankTableReads reads;
  const modules::engine::RankTableKey season{home_, "2026", "文科", art_, "cultural"};
  const modules::engine::RankTableKey missing{home_, "2024", "文科", art_, "cultural"};
  const int before = statements;
  for (int round = 0; round < 2; ++round) {
    auto table = reads.Load(db, season);
    ASSERT_TRUE(table.ok()) << table.error().message;
    EXPECT_EQ(table->RankOf(550), 5);
    auto none = reads.Load(db, missing);
    ASSERT_TRUE(none.ok()) << none.error().message;
    EXPECT_TRUE(none->empty());
  }
  EXPECT_EQ(statements - before, 2);
  // Another piece of work reads again: nothing outlives the work that read it.
  modules::engine::RankTableReads later;
  ASSERT_TRUE(later.Load(db, season).ok());
  EXPECT_EQ(statements - before, 3);
}

// A 文理 province ranks by the cultural score. 2026: 600 ×2, 550 ×3, 500 ×5, 450 ×10; 2025:
// 590 ×1, 540 ×4, 480 ×10, 420 ×10; no table of 2024, so that year is left out. The save, the
// active score (from the cache and from the table), the history list and the what-if agree.
TEST_F(StudentRankTest, TheSaveStoresTheRankAndTheViewsAnswerItWithEquivalentScores) {
  if (!Ranked()) GTEST_SKIP() << "the test database has no zq_score_rank (documented tables only)";
  SeedTables(home_, {"2026,文科,cultural,600,2,2", "2026,文科,cultural,550,3,5",
                     "2026,文科,cultural,500,5,10", "2026,文科,cultural,450,10,20",
                     "2025,文科,cultural,590,1,1", "2025,文科,cultural,540,4,5",
                     "2025,文科,cultural,480,10,15", "2025,文科,cultural,420,10,25",
                     // another kind and another track of the same category: never read here
                     "2026,文科,professional,300,1,1", "2026,理科,cultural,700,1,1"});
  const struct {
    const char* name;
    double cultural;
    std::int64_t rank;
    const char* equivalent2025;
  } cases[] = {
      // five students share 500: the last place of the group; 540 + (480 − 540) × 5 ÷ 10
      {"tie", 500, 10, "2025=510"},
      // between 550 and 500: one behind the five at 550 or more; 540 − 60 × 1 ÷ 10
      {"between", 520.5, 6, "2025=534"},
      {"above the top", 650, 1, "2025=590"},
      // one behind the whole cohort; 480 − 60 × 6 ÷ 10
      {"below the bottom", 400, 21, "2025=444"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string user = User(c.name);
    const auto saved =
        Send(user, "POST", "/api/user/score/save-score", Body(home_, "文科", c.cultural));
    ASSERT_EQ(saved.status, 200) << record::ToJson(saved.body);
    EXPECT_EQ(Num(saved.data(), "ranking"), c.rank);
    EXPECT_EQ(Equivalents(saved.data()), std::vector<std::string>{c.equivalent2025});
    const std::string id = saved.data().find("id")->asString();
    EXPECT_EQ(StoredRanking(id), c.rank);

    for (const bool cached : {true, false}) {
      if (!cached) (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);
      const auto active = Send(user, "GET", "/api/user/score/");
      ASSERT_EQ(active.status, 200);
      EXPECT_EQ(Num(active.data(), "ranking"), c.rank) << "cached " << cached;
      EXPECT_EQ(Equivalents(active.data()), std::vector<std::string>{c.equivalent2025});
    }
    const auto byID = Send(user, "GET", "/api/user/score/" + id);
    EXPECT_EQ(Equivalents(byID.data()), std::vector<std::string>{c.equivalent2025});
    const auto list = Send(user, "GET", "/api/user/score/list");
    ASSERT_EQ(list.status, 200);
    const auto& item = list.data().find("items")->asArray().at(0);
    EXPECT_EQ(Num(item, "ranking"), c.rank);
    EXPECT_EQ(Equivalents(item), std::vector<std::string>{c.equivalent2025});

    const auto tried =
        Send(user, "POST", "/api/user/score/simulate", Body(home_, "文科", c.cultural));
    ASSERT_EQ(tried.status, 200) << record::ToJson(tried.body);
    EXPECT_EQ(Num(tried.data(), "ranking"), c.rank);
    EXPECT_EQ(Equivalents(tried.data()), std::vector<std::string>{c.equivalent2025});
  }

  // Both history years with a table: newest first.
  SeedTables(home_, {"2024,文科,cultural,560,20,20"});
  const auto both =
      Send(User("two years"), "POST", "/api/user/score/save-score", Body(home_, "文科", 500));
  EXPECT_EQ(Equivalents(both.data()), (std::vector<std::string>{"2025=510", "2024=560"}));
}

// A province whose rule makes a composite ranks by it: the composite table is read, not the
// cultural one of the same track. 480 × 0.5 + 228 × 0.5 × 750 ÷ 300 = 525.
TEST_F(StudentRankTest, AScoreWithACompositeIsRankedByIt) {
  if (!Ranked() || !modules::admissions::ProvinceRuleMapper::Available(*db_))
    GTEST_SKIP() << "the test database has no zq_score_rank or zq_province_rule";
  modules::admissions::ZqProvinceRule rule;
  rule.ID = common::NewUUID();
  rule.Province = other_;
  rule.Year = "2026";
  rule.MajorType = art_;
  rule.TrackSystem = "3+1+2";
  rule.CultureWeight = 0.5;
  rule.ProfessionalWeight = 0.5;
  rule.ProfessionalFull = 300;
  ASSERT_TRUE(db::Insert(*db_, modules::admissions::ZqProvinceRule::TableName(), rule).ok());
  SeedTables(other_, {"2026,物理类,composite,530,3,3", "2026,物理类,composite,525,2,5",
                      "2026,物理类,composite,500,5,10", "2025,物理类,composite,520,4,4",
                      "2025,物理类,composite,510,4,8", "2026,物理类,cultural,480,40,40"});

  const auto saved =
      Send(User("composite"), "POST", "/api/user/score/save-score", Body(other_, "物理类", 480));
  ASSERT_EQ(saved.status, 200) << record::ToJson(saved.body);
  EXPECT_EQ(Num(saved.data(), "compositeScore"), 525);
  EXPECT_EQ(Num(saved.data(), "ranking"), 5);
  // 520 + (510 − 520) × (5 − 4) ÷ 4
  EXPECT_EQ(Equivalents(saved.data()), std::vector<std::string>{"2025=517.5"});
}

// Without a table of the score's key (another province, category or track), or without
// zq_score_rank at all, the rank is 0 and there are no equivalent scores, as before ranks.
TEST_F(StudentRankTest, WithoutATableTheRankIsUnknown) {
  if (Ranked()) SeedTables(home_, {"2026,理科,cultural,600,5,5", "2025,理科,cultural,600,5,5"});
  const std::string user = User("no table");
  const auto saved = Send(user, "POST", "/api/user/score/save-score", Body(home_, "文科", 480));
  ASSERT_EQ(saved.status, 200) << record::ToJson(saved.body);
  EXPECT_EQ(Num(saved.data(), "ranking"), 0);
  EXPECT_EQ(Equivalents(saved.data()), std::vector<std::string>{});
  EXPECT_EQ(StoredRanking(saved.data().find("id")->asString()), 0);
  const auto active = Send(user, "GET", "/api/user/score/");
  EXPECT_EQ(Num(active.data(), "ranking"), 0);
  EXPECT_EQ(Equivalents(active.data()), std::vector<std::string>{});
  const auto tried = Send(user, "POST", "/api/user/score/simulate", Body(home_, "文科", 480));
  ASSERT_EQ(tried.status, 200);
  EXPECT_EQ(Num(tried.data(), "ranking"), 0);
  EXPECT_EQ(Equivalents(tried.data()), std::vector<std::string>{});
}

}  // namespace
