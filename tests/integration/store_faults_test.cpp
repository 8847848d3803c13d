// Store faults as a request meets them, over the real MariaDB and Redis: a store that cannot be
// reached answers 503 (never 401 for a valid session, never "用户不存在"), a committed save stays
// a success whatever the cache did, a cached score is served only while it is the active one,
// and one student's saves run one after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "accounts_support.hpp"
#include "cache/redis.hpp"
#include "common/response.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "routes.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace store_faults_test {
namespace {

using modules::admissions::ZqUserScore;

// Compared byte for byte with the whole answer, so key order, wording and the null data all count,
// and text leaking from a driver would fail the test.
constexpr std::string_view kUnavailableBody =
    R"({"code":503,"message":"服务暂不可用，请稍后再试","data":null})";

struct Answer {
  int status = 0;
  std::string body;
  record::JsonValue json;
  // Gives "" when data is missing, the key is missing or the value is no string, so an answer
  // without an id fails the later comparisons instead of dereferencing null.
  [[nodiscard]] std::string dataString(const char* key) const {
    const auto* d = json.find("data");
    const auto* v = d != nullptr ? d->find(key) : nullptr;
    return v != nullptr && v->isString() ? v->asString() : "";
  }
};

// Nothing listens on port 1; short deadlines keep the failing calls quick.
std::unique_ptr<cache::Redis> UnreachableRedis() {
  // A copy of the live options, so only the address and the dial deadline differ from the Redis
  // the other tests use.
  auto options = config::RedisOptions(test_support::TestConfig().Redis);
  options.addr = "127.0.0.1:1";
  options.dialTimeout = std::chrono::milliseconds(300);
  return cache::Redis::Create(options);
}
// With checkOnOpen off, Open succeeds although no server answers, and the failure shows at the
// first statement, as it would for a request. Returns nullptr if Open fails after all, so callers
// assert on the handle first.
std::unique_ptr<db::Database> UnreachableDatabase() {
  auto options = config::DatabaseOptions(test_support::TestConfig().Database);
  options.port = 1;
  options.checkOnOpen = false;
  auto opened = db::Database::Open(options);
  EXPECT_TRUE(opened.ok());
  return opened ? std::move(opened).value() : nullptr;
}

// The whole /api group (guards and controllers) over the given handles, as main builds it.
class Api {
 public:
  // Both handles are taken by reference, so they must outlive the Api. The controllers are kept in
  // a member so that they last beyond this constructor, while the engine serves their routes.
  Api(db::Database& db, cache::Redis& redis) {
    auto group = engine_.group("/api");
    controllers_ = app::RegisterApi(group, db, redis);
  }
  // Runs the request in-process, without a socket. An empty token sends no Authorization header at
  // all, which is how a test asks without a session.
  Answer call(const std::string& method, const std::string& target, const std::string& token,
              const std::string& body = "") {
    std::vector<std::pair<std::string, std::string>> headers;
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
    const auto resp = engine_.serve(web::Request{method, target, headers, body, "127.0.0.1"});
    // A status of 0 is read as 200. The JSON starts empty and stays so when the body does not
    // parse; the raw body is still there to compare or print.
    Answer a{resp.status == 0 ? 200 : resp.status, resp.body, {}};
    if (auto parsed = record::ParseJson(resp.body); parsed) a.json = *parsed;
    return a;
  }

 private:
  web::Engine engine_;
  app::Controllers controllers_;
};

class StoreFaultsTest : public accounts_test::AccountsFixture {
 protected:
  void SetUp() override {
    AccountsFixture::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check the
    // lines below would go on with handles that may never have been opened.
    if (HasFatalFailure()) return;
    config::SetAppConfig(test_support::TestConfig());
    student_ = MakeAccount({Unique("stu"), UniquePhone(7), "stu-pw"});
    category_ = "故障测试-" + Unique("cat");
    // A session made as a login makes it, in the live Redis.
    token_ = common::NewUUID();
    // Tracked before the save, so the token is already recorded if the assertion on the save ends
    // SetUp.
    TrackToken(token_);
    common::LoginUser user;
    user.ID = student_.ID;
    user.Username = student_.Username;
    ASSERT_TRUE(sessions_->Save(token_, user).ok());
    live_ = std::make_unique<Api>(*db_, *redis_);
  }

  // The handles are checked because TearDown also runs after a SetUp that stopped early. The write
  // limit is a setting of the whole Redis server, and a test may end with it still at 1, so it is
  // put back here; this must come before the del, which is itself a write and would be refused.
  void TearDown() override {
    if (db_) (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {student_.ID});
    if (redis_) {
      (void)redis_->command({"CONFIG", "SET", "min-replicas-to-write", "0"});
      (void)redis_->del(modules::scores::kUserScoreKeyPrefix + student_.ID);
    }
    AccountsFixture::TearDown();
  }

  // Only the cultural score varies between calls, so the saves of one test can carry different
  // data. The category is pasted in without escaping and must hold nothing that JSON would need
  // escaped.
  std::string SaveBody(int cultural = 480) const {
    return R"({"CognitioPolyclinic":"文科","SubjectList":["历史"],"ProfessionalCategory":")" +
           category_ +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":200,"CulturalScore":)" +
           std::to_string(cultural) +
           R"(,"EnglishScore":100,"ChineseScore":100,"Province":"北京"})";
  }
  modules::scores::SaveScoreRequest SaveRequest(int cultural = 480) const {
    auto json = record::ParseJson(SaveBody(cultural));
    EXPECT_TRUE(json.ok());
    auto req = modules::scores::BindSaveScoreRequest(*json);
    EXPECT_TRUE(req.ok());
    // The service is called directly here, with no session guard in front, so the owner is set by
    // hand.
    req->CreateBy = student_.ID;
    return *req;
  }

  // Reads through the live database whatever handles the test gave its Api. The rows come in no
  // fixed order, so callers search by id; a failed query is reported and then read as no rows.
  std::vector<ZqUserScore> Scores() {
    auto rs = db_->query("SELECT * FROM zq_user_score WHERE create_by = ?", {student_.ID});
    EXPECT_TRUE(rs.ok());
    if (!rs) return {};
    auto rows = db::ReadRecords<ZqUserScore>(*rs);
    return rows ? *rows : std::vector<ZqUserScore>{};
  }
  // An unknown id gives "", which equals neither "1" nor "2", so a missing row fails the state
  // checks too.
  std::string StateOf(const std::string& id) {
    for (const auto& s : Scores())
      if (s.ID == id) return s.State;
    return "";
  }
  // Looks at the raw Redis entry without going through the service, so it can show a stale score
  // that the service would not serve.
  std::optional<std::string> CachedID() {
    auto v = redis_->get(modules::scores::kUserScoreKeyPrefix + student_.ID);
    // The outer check is for a failed read, the inner one for an absent key; both count as nothing
    // cached.
    if (!v || !v->has_value()) return std::nullopt;
    auto json = record::ParseJson(**v);
    const auto* id = json ? json->find("id") : nullptr;
    return id != nullptr && id->isString() ? std::optional(id->asString()) : std::nullopt;
  }

  accounts_test::SysUser student_;
  std::string category_;
  std::string token_;
  std::unique_ptr<Api> live_;
};

std::string LoginBody(const std::string& name, const std::string& password) {
  return R"({"username":")" + name + R"(","password":")" + password + R"("})";
}

TEST_F(StoreFaultsTest, UnreachableRedisAnswers503NotTheClientsFault) {
  const auto redis = UnreachableRedis();
  Api api(*db_, *redis);
  struct Case {
    const char* name;
    std::string method, target, token, body;
  };
  // The token was saved in the live Redis, so the session is valid but cannot be looked up.
  // MariaDB works here, so every 503 comes from Redis.
  const std::vector<Case> cases = {
      {"valid session", "GET", "/api/user/score/", token_, ""},
      {"valid session saving", "POST", "/api/user/score/save-score", token_, SaveBody()},
      {"student login, right password", "POST", "/api/user/auth/login", "",
       LoginBody(student_.Phone, "stu-pw")},
      // The same answer for a wrong password: an outage tells nothing about the password.
      {"student login, wrong password", "POST", "/api/user/auth/login", "",
       LoginBody(student_.Phone, "wrong")},
      {"admin login, wrong password", "POST", "/api/sys/auth/login", "",
       LoginBody(student_.Username, "wrong")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = api.call(c.method, c.target, c.token, c.body);
    EXPECT_EQ(a.status, 503);
    EXPECT_EQ(a.body, kUnavailableBody);
  }
  // No store is needed to tell a missing token.
  EXPECT_EQ(api.call("GET", "/api/user/score/", "").status, 401);
  // The database was reachable all along, so no rows means the save was stopped before it wrote
  // anything.
  EXPECT_TRUE(Scores().empty());
}

TEST_F(StoreFaultsTest, UnreachableMariaDbAnswers503) {
  const auto db = UnreachableDatabase();
  ASSERT_NE(db, nullptr);
  Api api(*db, *redis_);
  struct Case {
    const char* name;
    std::string method, target, token, body;
  };
  // Redis is live, so the token passes the guard and the 503 comes from the database. This student
  // has saved nothing yet, so no cached score can answer the active-score read in its place.
  const std::vector<Case> cases = {
      {"student login", "POST", "/api/user/auth/login", "", LoginBody(student_.Phone, "stu-pw")},
      {"admin login", "POST", "/api/sys/auth/login", "", LoginBody(student_.Username, "stu-pw")},
      {"active score", "GET", "/api/user/score/", token_, ""},
      {"save", "POST", "/api/user/score/save-score", token_, SaveBody()},
      {"score list", "GET", "/api/user/score/list", token_, ""},
      {"score by id", "GET", "/api/user/score/123", token_, ""},
      {"major list", "GET", "/api/user/major/list", token_, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = api.call(c.method, c.target, c.token, c.body);
    EXPECT_EQ(a.status, 503) << a.body;
    EXPECT_EQ(a.body, kUnavailableBody);
  }
}

TEST_F(StoreFaultsTest, ErrorsOfTheStoresCarryTheirKind) {
  using Kind = base::Error::Kind;
  const auto deadDb = UnreachableDatabase();
  ASSERT_NE(deadDb, nullptr);
  const auto deadRedis = UnreachableRedis();
  // A plain string under this key makes the LPUSH below fail with a wrong-type error from a Redis
  // that is reachable. The expiry removes the key even if the test stops early.
  ASSERT_TRUE(redis_->set("faults:" + token_, "text", std::chrono::seconds(60)).ok());
  struct Case {
    const char* name;
    base::Status status;
    Kind kind;
  };
  // Reduces results of different value types to a Status so that they fit one table. A call that
  // unexpectedly succeeds becomes an ok Status, which the loop rejects.
  const auto status = [](const auto& result) -> base::Status {
    if (result) return {};
    return result.error();
  };
  const std::vector<Case> cases = {
      {"database unreachable", status(deadDb->query("SELECT 1")), Kind::Unavailable},
      {"statement refused", status(db_->query("SELECT * FROM no_such_table")), Kind::Internal},
      {"redis unreachable", status(deadRedis->get("x")), Kind::Unavailable},
      {"redis wrong type", status(redis_->command({"LPUSH", "faults:" + token_, "x"})),
       Kind::Internal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.status.ok());
    EXPECT_EQ(c.status.error().kind, c.kind) << c.status.error().message;
    // A driver's text is for the log only.
    EXPECT_EQ(common::ClientMessage(c.status.error().wrap("查询失败")), "查询失败: 服务器内部错误");
  }
  (void)redis_->del("faults:" + token_);

  // A Redis that refuses writes is unavailable for them, and still answers reads.
  ASSERT_TRUE(redis_->command({"CONFIG", "SET", "min-replicas-to-write", "1"}).ok());
  // With min-replicas-to-write at 1, Redis refuses writes while no replica is connected. The limit
  // stays on when this test ends; TearDown lifts it.
  const auto refused = redis_->set("faults:" + token_, "x", std::chrono::seconds(60));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().unavailable()) << refused.error().message;
  // The key was deleted above, so ok() means that the read was answered, not that a value was
  // found.
  EXPECT_TRUE(redis_->get("faults:" + token_).ok());
}

TEST_F(StoreFaultsTest, CommittedSaveSucceedsWhileRedisRefusesWritesAndTheOldScoreIsNotServed) {
  const auto first = live_->call("POST", "/api/user/score/save-score", token_, SaveBody(480));
  ASSERT_EQ(first.status, 200) << first.body;
  const auto firstID = first.dataString("id");
  // Fatal, because the stale-entry checks below prove nothing unless the first save really reached
  // the cache.
  ASSERT_EQ(CachedID(), firstID);

  ASSERT_TRUE(redis_->command({"CONFIG", "SET", "min-replicas-to-write", "1"}).ok());
  const auto second = live_->call("POST", "/api/user/score/save-score", token_, SaveBody(490));
  ASSERT_EQ(second.status, 200) << second.body;
  const auto secondID = second.dataString("id");
  EXPECT_EQ(StateOf(firstID), "2");
  EXPECT_EQ(StateOf(secondID), "1");
  // Redis still holds the first score; it is not served.
  EXPECT_EQ(CachedID(), firstID);
  // The cached id differs from the active one, so the answer must come from the database, and the
  // cache cannot be corrected yet because writes are still refused.
  EXPECT_EQ(live_->call("GET", "/api/user/score/", token_).dataString("id"), secondID);

  // Once Redis takes writes again, the next read puts the active score back in the cache.
  ASSERT_TRUE(redis_->command({"CONFIG", "SET", "min-replicas-to-write", "0"}).ok());
  EXPECT_EQ(live_->call("GET", "/api/user/score/", token_).dataString("id"), secondID);
  EXPECT_EQ(CachedID(), secondID);
}

// Uses the service rather than the routes: over HTTP an unreachable Redis stops the request at the
// session check with 503, and the save would never run.
TEST_F(StoreFaultsTest, SaveWhileRedisIsDownIsNotHiddenByTheEntryRedisKeeps) {
  const auto live = modules::scores::NewUserScoreService(*db_, *redis_);
  const auto first = live.SaveUserScore(SaveRequest(480));
  ASSERT_TRUE(first.ok()) << first.error().message;

  // The save that Redis never hears of (it was down), then Redis is back with its old entry.
  const auto redis = UnreachableRedis();
  const auto cut = modules::scores::NewUserScoreService(*db_, *redis);
  const auto second = cut.SaveUserScore(SaveRequest(490));
  ASSERT_TRUE(second.ok()) << second.error().message;
  EXPECT_EQ(CachedID(), first->ID);

  const auto active = live.GetActiveByID(student_.ID);
  ASSERT_TRUE(active.ok()) << active.error().message;
  EXPECT_EQ(active->ID, second->ID);
  // The read through the live service also replaced the old entry, so the next one finds the right
  // score cached.
  EXPECT_EQ(CachedID(), second->ID);
}

// Ids are compared as numbers, since as text "9" would sort after "10". Text that does not start
// with a number counts as 0.
std::int64_t Numeric(const std::string& id) {
  std::int64_t n = 0;
  std::from_chars(id.data(), id.data() + id.size(), n);
  return n;
}

TEST_F(StoreFaultsTest, ParallelSavesOfOneStudentLeaveOneActiveScoreTheNewest) {
  constexpr int kSaves = 10;
  std::mutex mu;
  std::vector<Answer> answers;
  std::vector<std::thread> threads;
  for (int i = 0; i < kSaves; ++i) {
    // i is copied because the loop moves on while the threads run; the rest is shared by
    // reference, which holds because all threads are joined before it goes out of scope.
    threads.emplace_back([&, i] {
      auto a = live_->call("POST", "/api/user/score/save-score", token_, SaveBody(400 + i));
      // Locked only after the call returns, so the saves themselves overlap and the mutex orders
      // nothing but the pushes into answers.
      const std::lock_guard lock(mu);
      answers.push_back(std::move(a));
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& a : answers) EXPECT_EQ(a.status, 200) << a.body;

  const auto scores = Scores();
  // Fatal, so that max_element below has at least one row to point at.
  ASSERT_EQ(scores.size(), static_cast<std::size_t>(kSaves));
  const auto newest = std::max_element(
      scores.begin(), scores.end(),
      [](const ZqUserScore& a, const ZqUserScore& b) { return Numeric(a.ID) < Numeric(b.ID); });
  for (const auto& s : scores) {
    EXPECT_EQ(s.State, s.ID == newest->ID ? "1" : "2") << s.ID;
    // Creation times must not run against the id order; equal is allowed, since two saves can fall
    // in the same millisecond.
    EXPECT_LE(s.CreateTime.unixMillis(), newest->CreateTime.unixMillis()) << s.ID;
  }
  // The cache must end on the newest score too: an earlier save that finishes its cache write late
  // must not leave its own entry behind.
  EXPECT_EQ(CachedID(), newest->ID);
  EXPECT_EQ(live_->call("GET", "/api/user/score/", token_).dataString("id"), newest->ID);
}

}  // namespace
}  // namespace store_faults_test
