#pragma once
// Shared set-up of the account tests: handles of their own on the test MariaDB and Redis,
// accounts made through the service with names unique to the run, and clean-up of exactly the
// rows and session keys a test made.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cache/redis.hpp"
#include "common/id_utils.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/accounts/login_service.hpp"
#include "modules/accounts/redis_session_store.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_service.hpp"
#include "support/test_env.hpp"

namespace accounts_test {

using modules::accounts::SysUser;

// Opens handles on the test services (optionally with a statement logger).
inline void OpenTestHandles(std::unique_ptr<db::Database>& db_,
                            std::unique_ptr<cache::Redis>& redis_,
                            db::StatementLogger logger = {}) {
  auto opened = test_support::OpenTestDatabase(
      [](db::Options& o) {
        o.maxOpenConns = 8;
        o.maxIdleConns = 2;
      },
      std::move(logger));
  ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                           << opened.error().message;
  db_ = std::move(opened).value();
  redis_ = test_support::OpenTestRedis();
  ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
}

struct AccountFields {
  std::string username;
  std::string phone;
  std::string password;
  std::int64_t status = 1;
  bool deleted = false;
};

class AccountsFixture : public ::testing::Test {
 protected:
  void SetUp() override { SetUpWith({}); }

  // The set-up with a statement logger on the database handle.
  void SetUpWith(db::StatementLogger logger) {
    savedConfig_ = config::AppConfig();
    OpenTestHandles(db_, redis_, std::move(logger));
    open_ = !HasFatalFailure();
    if (!open_) return;
    sessions_.emplace(*redis_);
    service_.emplace(modules::accounts::NewSysUserService(*db_, *sessions_));
    login_.emplace(modules::accounts::NewSysUserMapper(*db_), *sessions_);
    run_ = common::NewUUID().substr(0, 8);
  }

  void TearDown() override {
    config::SetAppConfig(savedConfig_);
    if (!open_) return;
    for (const auto& id : created_) {
      (void)db_->exec("DELETE FROM sys_user WHERE id = ?", {id});
      (void)redis_->del(modules::accounts::RedisSessionStore::AccountKey(id));
    }
    for (const auto& token : tokens_) (void)redis_->del("login:token:" + token);
  }

  // A name unique to this run, e.g. Unique("stu") -> "stu-1a2b3c4d".
  std::string Unique(const std::string& base) const { return base + "-" + run_; }
  // A phone number unique to this run.
  std::string UniquePhone(int n) const { return "139" + run_ + std::to_string(n); }

  // Creates an account through the service (the real hashing), then applies status/deletion.
  SysUser MakeAccount(const AccountFields& fields) {
    SysUser user;
    user.Username = fields.username;
    user.Realname = "测试" + fields.username;
    user.Phone = fields.phone;
    user.Email = fields.username + "@example.test";
    user.Password = fields.password;
    const auto st = service_->Create(user);
    EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error().message);
    created_.push_back(user.ID);
    record::JsonObject changes;
    if (fields.status != 1) changes.emplace_back("status", fields.status);
    if (fields.deleted) changes.emplace_back("del_flag", 1);
    if (!changes.empty()) {
      const auto changed = service_->UpdateFields(user.ID, changes);
      EXPECT_TRUE(changed.ok());
    }
    return user;
  }

  // The stored row, deleted or not.
  std::optional<SysUser> Stored(const std::string& id) const {
    auto rs = db_->query("SELECT * FROM sys_user WHERE id = ?", {id});
    if (!rs) return std::nullopt;
    auto users = db::ReadRecords<SysUser>(*rs);
    if (!users || users->empty()) return std::nullopt;
    return users->front();
  }

  // Remembers a row or session key for clean-up.
  void Track(const std::string& id) { created_.push_back(id); }
  void TrackToken(const std::string& token) { tokens_.push_back(token); }

  // Redis TTL of a session key in seconds (-2 when absent).
  long long SessionTTL(const std::string& token) {
    auto reply = redis_->command({"TTL", "login:token:" + token});
    return reply ? reply->integer : -3;
  }

  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  std::optional<modules::accounts::RedisSessionStore> sessions_;
  std::optional<modules::accounts::SysUserService> service_;
  std::optional<modules::accounts::LoginService> login_;

 private:
  config::AppConfigRecord savedConfig_;
  bool open_ = false;
  std::string run_;
  std::vector<std::string> created_;
  std::vector<std::string> tokens_;
};

}  // namespace accounts_test
