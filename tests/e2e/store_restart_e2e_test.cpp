// The running service while its stores go away and come back: under a small load of saves,
// recommendation lists and session checks, the test Redis and then the test MariaDB are stopped
// and started again with scripts/services. The service must carry on without a restart, answer
// 503 while a store it needs is gone (never 401 for the valid session, never 500), and leave
// every stored score with all of its calculation rows. The session outlives the Redis restart.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "cache/redis.hpp"
#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/accounts/redis_session_store.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_service.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "record/json_value.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::HttpResponse;
using test_support::ServiceProcess;

constexpr std::string_view kUnavailableBody =
    R"({"code":503,"message":"服务暂不可用，请稍后再试","data":null})";
constexpr int kMajors = 3;

std::string DataString(const HttpResponse& r, const char* key) {
  auto json = record::ParseJson(r.body);
  const auto* data = json ? json->find("data") : nullptr;
  const auto* v = data != nullptr ? data->find(key) : nullptr;
  return v != nullptr && v->isString() ? v->asString() : "";
}

// What the load saw: every answer by request kind and status, and the ids of accepted saves.
struct Tally {
  std::mutex mu;
  std::map<std::string, std::map<int, int>> statuses;
  std::vector<std::string> unexpected;  // any answer other than 200 or the 503 envelope
  std::set<std::string> savedIDs;

  void add(const std::string& kind, const HttpResponse& r) {
    const std::lock_guard lock(mu);
    ++statuses[kind][r.status];
    if (r.status == 200) {
      if (kind == "save") savedIDs.insert(DataString(r, "id"));
    } else if (r.status != 503 || r.body != kUnavailableBody) {
      unexpected.push_back(kind + " " + std::to_string(r.status) + " " + r.body);
    }
  }
};

class StoreRestartE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = common::NewUUID().substr(0, 8);
    category_ = "重启测试-" + run_;
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable: " << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();

    student_.Username = "restart-" + run_;
    student_.Realname = "重启测试";
    student_.Phone = "177" + run_.substr(0, 8);
    student_.Password = "restart-pw";
    const modules::accounts::RedisSessionStore sessions(*redis_);
    const auto users = modules::accounts::NewSysUserService(*db_, sessions);
    ASSERT_TRUE(users.Create(student_).ok());
    for (int i = 0; i < kMajors; ++i) {
      modules::admissions::ZqSchoolMajor m;
      m.ID = run_ + "-" + std::to_string(i);
      m.SchoolCode = "R" + run_;
      m.MajorCode = "M" + std::to_string(i);
      m.MajorName = "专业" + std::to_string(i);
      m.MajorType = category_;
      m.Category = "文科";
      m.Batch = "本科";
      m.State = "1";
      ASSERT_TRUE(db::Insert(*db_, modules::admissions::ZqSchoolMajor::TableName(), m).ok());
    }
  }

  void TearDown() override {
    // A run that failed half-way may have left a store stopped; the next tests need it.
    for (const auto& service : std::set<std::string>(stopped_)) Services("start", service);
    if (!db_) return;
    (void)db_->exec("DELETE FROM zq_calculation_major_2025_2 WHERE major_type = ?", {category_});
    (void)db_->exec("DELETE FROM zq_school_major WHERE major_type = ?", {category_});
    (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {student_.ID});
    (void)db_->exec("DELETE FROM sys_user WHERE id = ?", {student_.ID});
    (void)redis_->del("user:score:" + student_.ID);
    if (!token_.empty()) (void)redis_->del("login:token:" + token_);
  }

  // Runs scripts/services for the test environment, e.g. Services("stop", "redis").
  void Services(const std::string& action, const std::string& service) {
    const std::string command = test_support::SourceDir() + "/scripts/services " + action +
                                " test " + service + " >/dev/null 2>&1";
    if (action == "stop") stopped_.insert(service);  // also when stopping fails half-way
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    if (action == "start") stopped_.erase(service);
  }

  std::string SaveBody(int cultural) const {
    return R"({"CognitioPolyclinic":"文科","SubjectList":["历史"],"ProfessionalCategory":")" +
           category_ +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":200,"CulturalScore":)" +
           std::to_string(cultural) +
           R"(,"EnglishScore":100,"ChineseScore":100,"Province":"北京"})";
  }
  HttpResponse Send(const ServiceProcess& s, const std::string& method, const std::string& target,
                    const std::string& body = "") const {
    test_support::HttpRequest request{
        method, target, {{"Authorization", "Bearer " + token_}}, body};
    if (!body.empty()) request.headers.emplace_back("Content-Type", "application/json");
    // A request may wait for a pooled connection while a store restarts; only a wrong answer
    // counts, so the client waits longer than any deadline of the service.
    return test_support::SendHttp(s.port(), request, std::chrono::seconds(60));
  }
  // Repeats `request` until it answers 200; false when it never does within a generous bound
  // (a store that did not come back).
  template <typename Request>
  bool Recovers(Request&& request) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      if (request().status == 200) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  std::set<std::string> stopped_;  // by this test, to be started again
  std::string run_;
  std::string category_;
  std::string token_;
  modules::accounts::SysUser student_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
};

TEST_F(StoreRestartE2E, ServiceCarriesOnThroughRedisAndMariaDbRestarts) {
  // Every accepted save must stay to be checked: no pruning of older scores here.
  ServiceProcess service({.overrides = {{"score.keep_per_student", "1000000"}}});
  const auto login =
      service.call("POST", "/api/user/auth/login", {{"Content-Type", "application/json"}},
                   R"({"username":")" + student_.Phone + R"(","password":"restart-pw"})");
  ASSERT_EQ(login.status, 200) << login.body;
  token_ = DataString(login, "token");
  ASSERT_FALSE(token_.empty());
  // The list needs an active score.
  ASSERT_EQ(Send(service, "POST", "/api/user/score/save-score", SaveBody(480)).status, 200);

  Tally tally;
  // Joins the load on every way out of the test (a failed assertion or a thrown answer too).
  struct Load {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    void end() {
      stop = true;
      for (auto& t : threads)
        if (t.joinable()) t.join();
    }
    ~Load() { end(); }
  } load;
  struct Kind {
    std::string name, method, target;
    bool save;
  };
  const std::vector<Kind> kinds = {
      {"save", "POST", "/api/user/score/save-score", true},
      {"list", "GET", "/api/user/major/list?page=1&size=10", false},
      {"session", "GET", "/api/user/auth/info", false},
  };
  for (const auto& kind : kinds) {
    load.threads.emplace_back([&, kind] {
      for (int n = 0; !load.stop; ++n) {
        try {
          tally.add(kind.name, Send(service, kind.method, kind.target,
                                    kind.save ? SaveBody(400 + n % 100) : ""));
        } catch (const std::exception& e) {
          const std::lock_guard lock(tally.mu);
          tally.unexpected.push_back(kind.name + " without answer: " + e.what());
        }
      }
    });
  }

  {
    SCOPED_TRACE("Redis stopped");
    Services("stop", "redis");
    const auto r = Send(service, "GET", "/api/user/auth/info");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(r.body, kUnavailableBody);
    const auto wrong =
        service.call("POST", "/api/user/auth/login", {{"Content-Type", "application/json"}},
                     R"({"username":")" + student_.Phone + R"(","password":"x"})");
    EXPECT_EQ(wrong.status, 503);
    Services("start", "redis");
    // The session was kept across the restart: the same token works again.
    EXPECT_TRUE(Recovers([&] { return Send(service, "GET", "/api/user/auth/info"); }));
  }
  {
    SCOPED_TRACE("MariaDB stopped");
    Services("stop", "mariadb");
    for (const auto& kind : kinds) {
      if (kind.name == "session") continue;  // needs Redis only
      const auto r = Send(service, kind.method, kind.target, kind.save ? SaveBody(470) : "");
      EXPECT_EQ(r.status, 503) << kind.name;
      EXPECT_EQ(r.body, kUnavailableBody) << kind.name;
    }
    const auto login2 =
        service.call("POST", "/api/user/auth/login", {{"Content-Type", "application/json"}},
                     R"({"username":")" + student_.Phone + R"(","password":"restart-pw"})");
    EXPECT_EQ(login2.status, 503) << login2.body;
    Services("start", "mariadb");
    EXPECT_TRUE(Recovers(
        [&] { return Send(service, "POST", "/api/user/score/save-score", SaveBody(481)); }));
    EXPECT_TRUE(Recovers([&] { return Send(service, "GET", "/api/user/major/list"); }));
  }
  load.end();
  EXPECT_TRUE(service.running());

  for (const auto& [kind, byStatus] : tally.statuses)
    for (const auto& [status, count] : byStatus)
      std::cout << "[load] " << kind << " " << status << ": " << count << "\n";
  EXPECT_TRUE(tally.unexpected.empty())
      << tally.unexpected.size() << " unexpected answers, first: " << tally.unexpected.front();

  // Every stored score has all its rows; every accepted save is stored; one score is active.
  auto rs = db_->query(
      "SELECT s.id, s.state, COUNT(c.id) FROM zq_user_score s LEFT JOIN "
      "zq_calculation_major_2025_2 c ON c.score_id = s.id WHERE s.create_by = ? GROUP BY s.id, "
      "s.state",
      {student_.ID});
  ASSERT_TRUE(rs.ok()) << rs.error().message;
  std::set<std::string> stored;
  int active = 0;
  for (const auto& row : rs->rows) {
    stored.insert(*row[0]);
    if (*row[1] == "1") ++active;
    EXPECT_EQ(*row[2], std::to_string(kMajors)) << "score " << *row[0];
  }
  EXPECT_EQ(active, 1);
  for (const auto& id : tally.savedIDs) EXPECT_TRUE(stored.count(id)) << "accepted save " << id;
  // The active score the service shows is the newest stored one.
  const auto shown = Send(service, "GET", "/api/user/score/");
  ASSERT_EQ(shown.status, 200);
  auto newest = db_->query(
      "SELECT id FROM zq_user_score WHERE create_by = ? ORDER BY create_time DESC, id DESC "
      "LIMIT 1",
      {student_.ID});
  ASSERT_TRUE(newest.ok() && !newest->rows.empty());
  EXPECT_EQ(DataString(shown, "id"), *newest->rows[0][0]);
}

}  // namespace
