// Two instances of the service on one Redis, each remembering the sessions it has seen: a
// session ended through one of them, deleted in Redis or given a short expiry by hand is refused
// by the other soon after, a remembered session costs no Redis call, and an expiry shortened by
// hand is renewed by the next request. How soon the other instance refuses is printed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "cache/redis.hpp"
#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "modules/accounts/redis_session_store.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_service.hpp"
#include "record/json_value.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using namespace std::chrono_literals;
using test_support::HttpResponse;
using test_support::ServiceProcess;

std::string DataString(const HttpResponse& r, const char* key) {
  auto json = record::ParseJson(r.body);
  const auto* data = json ? json->find("data") : nullptr;
  const auto* v = data != nullptr ? data->find(key) : nullptr;
  return v != nullptr && v->isString() ? v->asString() : "";
}

// Calls of the session script Redis has run since it started (both instances and everyone else).
std::int64_t ScriptCalls(cache::Redis& redis) {
  auto info = redis.command({"INFO", "commandstats"});
  if (!info) return -1;
  std::int64_t calls = 0;
  for (const char* name : {"cmdstat_evalsha:calls=", "cmdstat_eval:calls="}) {
    const auto at = info->str.find(name);
    if (at != std::string::npos) calls += std::stoll(info->str.substr(at + std::strlen(name)));
  }
  return calls;
}

class SessionCacheE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string run = common::NewUUID().substr(0, 8);
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable: " << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    student_.Username = "cache-" + run;
    student_.Realname = "缓存测试";
    student_.Phone = "176" + run;
    student_.Password = "cache-pw";
    const modules::accounts::RedisSessionStore sessions(*redis_);
    ASSERT_TRUE(modules::accounts::NewSysUserService(*db_, sessions).Create(student_).ok());
  }

  void TearDown() override {
    if (db_) (void)db_->exec("DELETE FROM sys_user WHERE id = ?", {student_.ID});
    if (redis_) (void)redis_->del(modules::accounts::RedisSessionStore::AccountKey(student_.ID));
  }

  std::string login(const ServiceProcess& service) const {
    const auto r =
        service.call("POST", "/api/user/auth/login", {{"Content-Type", "application/json"}},
                     R"({"username":")" + student_.Phone + R"(","password":"cache-pw"})");
    EXPECT_EQ(r.status, 200) << r.body;
    return DataString(r, "token");
  }

  static int info(const ServiceProcess& service, const std::string& token) {
    return service.get("/api/user/auth/info", {{"Authorization", "Bearer " + token}}).status;
  }

  // Asks `service` until it refuses the token; the time it took, or nullopt after 5 s.
  static std::optional<std::chrono::microseconds> refusedWithin(
      const ServiceProcess& service, const std::string& token,
      std::chrono::steady_clock::time_point since) {
    while (std::chrono::steady_clock::now() - since < 5s) {
      if (info(service, token) == 401)
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - since);
    }
    return std::nullopt;
  }

  modules::accounts::SysUser student_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
};

TEST_F(SessionCacheE2E, TheOtherInstanceForgetsAnEndedSessionAtOnce) {
  ServiceProcess first;
  ServiceProcess second;
  const auto key = [](const std::string& token) {
    return modules::accounts::RedisSessionStore::TokenKey(token);
  };

  // Remembered after its first use: twenty more requests run the session script at most a
  // few times (a renewal's own report of the key makes the next request read it once more).
  const std::string token = login(first);
  ASSERT_FALSE(token.empty());
  ASSERT_EQ(info(second, token), 200);
  ASSERT_EQ(info(second, token), 200);
  const auto before = ScriptCalls(*redis_);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(info(second, token), 200);
  EXPECT_LE(ScriptCalls(*redis_) - before, 3);

  // An expiry shortened by hand is renewed by the next request, remembered or not.
  ASSERT_TRUE(redis_->expire(key(token), 100s).ok());
  ASSERT_EQ(info(second, token), 200);
  const auto ttl = redis_->command({"TTL", key(token)});
  ASSERT_TRUE(ttl.ok());
  EXPECT_GT(ttl->integer, 24 * 3600 - 60);

  // Ended through the first instance (logout), deleted in Redis, expired in Redis: the second
  // instance, which remembers the session, refuses it soon after.
  const struct {
    const char* how;
    std::function<void(const std::string&)> end;
  } endings[] = {
      {"logout on the other instance",
       [&](const std::string& t) {
         EXPECT_EQ(
             first.call("POST", "/api/user/auth/logout", {{"Authorization", "Bearer " + t}}).status,
             200);
       }},
      {"deleted in Redis", [&](const std::string& t) { ASSERT_TRUE(redis_->del(key(t)).ok()); }},
      // Unused until it expires (a request before would renew it): its life is in the figure.
      {"expired in Redis (a 200 ms life)",
       [&](const std::string& t) {
         ASSERT_TRUE(redis_->command({"PEXPIRE", key(t), "200"}).ok());
         std::this_thread::sleep_for(250ms);
       }},
  };
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.how);
    const std::string t = login(first);
    ASSERT_EQ(info(second, t), 200);
    ASSERT_EQ(info(second, t), 200);  // now answered from memory
    const auto since = std::chrono::steady_clock::now();
    ending.end(t);
    const auto took = refusedWithin(second, t, since);
    ASSERT_TRUE(took.has_value()) << "still accepted after 5 s";
    std::cout << "[session cache] " << ending.how << ": refused by the other instance after "
              << took->count() / 1000.0 << " ms\n";
    EXPECT_EQ(info(first, t), 401);
  }
}

}  // namespace
