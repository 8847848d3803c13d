// The operators' probes of the running service: liveness without asking any store, readiness
// that follows the stores (Redis paused with CLIENT PAUSE, so its ping gets no answer), and
// neither filling the INFO log.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cache/redis.hpp"
#include "record/json_value.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::ServiceProcess;

// The schema check reads "missing_indexes" when the suite runs on the documented tables alone
// (TEST_SCHEMA=minimal), "ok" on a database made by db/schema.sql; either is ready.
std::string SchemaStatus(const std::string& readyBody) {
  for (const std::string status : {"ok", "missing_indexes"}) {
    if (readyBody.ends_with(R"(,"schema":")" + status + R"("}})")) return status;
  }
  ADD_FAILURE() << "unexpected schema status: " << readyBody;
  return "";
}

std::string Ready(const std::string& schema) {
  return R"({"status":"ok","checks":{"database":"ok","redis":"ok","schema":")" + schema + R"("}})";
}

TEST(HealthE2E, LivenessNamesTheVersionAndProbesStayOutOfTheInfoLog) {
  ServiceProcess service;
  const auto live = service.get("/healthz");
  EXPECT_EQ(live.status, 200);
  auto json = record::ParseJson(live.body);
  ASSERT_TRUE(json.ok()) << live.body;
  const auto* status = json->find("status");
  const auto* version = json->find("version");
  ASSERT_TRUE(status != nullptr && version != nullptr) << live.body;
  EXPECT_EQ(status->asString(), "ok");
  EXPECT_FALSE(version->asString().empty());

  const auto ready = service.get("/readyz");
  EXPECT_EQ(ready.status, 200);
  EXPECT_EQ(ready.body, Ready(SchemaStatus(ready.body)));

  // Lines are written before the answers go out: once a later request is logged, a probe's
  // line would be there too.
  service.get("/api/after-probes");
  ASSERT_TRUE(service.waitForLog("GET /api/after-probes 404 "));
  const std::string log = service.htmlLog();
  EXPECT_EQ(log.find("/healthz"), std::string::npos);
  EXPECT_EQ(log.find("/readyz"), std::string::npos);
}

TEST(HealthE2E, ReadinessTurnsUnavailableWhileRedisIsPausedAndRecovers) {
  ServiceProcess service;
  const auto before = service.get("/readyz");
  ASSERT_EQ(before.status, 200);
  const std::string schema = SchemaStatus(before.body);

  auto redis = test_support::OpenTestRedis();
  // Every client's commands wait for two seconds; the service's ping gets no answer in time.
  ASSERT_TRUE(redis->command({"CLIENT", "PAUSE", "2000", "ALL"}).ok());
  const auto paused = service.get("/readyz");
  EXPECT_EQ(paused.status, 503);
  EXPECT_EQ(paused.body,
            R"({"status":"unavailable","checks":{"database":"ok","redis":"timeout","schema":")" +
                schema + R"("}})");
  EXPECT_TRUE(service.waitForLog("就绪检查失败: redis: timeout"));

  // Back once Redis answers again (the timed-out ping may still be finishing).
  test_support::HttpResponse again;
  for (int i = 0; i < 50; ++i) {
    again = service.get("/readyz");
    if (again.status == 200) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, Ready(schema));
}

}  // namespace

namespace {

// Liveness is answered on the I/O thread: with every worker held by a request waiting on a
// store (Redis paused: each session look-up waits), /healthz still answers, before any of them.
TEST(HealthE2E, LivenessAnswersWhileEveryWorkerWaitsOnAStore) {
  ServiceProcess service({.overrides = {{"server.workers", "2"}}});
  auto redis = test_support::OpenTestRedis();
  ASSERT_TRUE(redis->command({"CLIENT", "PAUSE", "3000", "ALL"}).ok());
  std::atomic<int> finished{0};
  std::vector<std::thread> waiting;
  for (int i = 0; i < 6; ++i) {
    waiting.emplace_back([&] {
      (void)test_support::SendHttp(service.port(), {.target = "/api/user/auth/info",
                                                    .headers = {{"Authorization", "Bearer held"}}});
      ++finished;
    });
  }
  std::this_thread::sleep_for(300ms);  // the guarded requests reach the workers and wait
  const auto live = service.get("/healthz");
  const int finishedBefore = finished.load();
  EXPECT_EQ(live.status, 200);
  EXPECT_EQ(finishedBefore, 0) << "liveness waited behind the workers";
  for (auto& t : waiting) t.join();
  (void)redis->command({"CLIENT", "UNPAUSE"});
}

}  // namespace
