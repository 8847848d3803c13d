// Accounts and sessions against the real test MariaDB and Redis: login outcomes, the session
// key, logout, and the administration operations of the service and its mapper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <string>
#include <vector>

#include "accounts_support.hpp"
#include "common/password.hpp"
#include "modules/accounts/sys_user_mapper.hpp"
#include "record/codec.hpp"
#include "record/json_value.hpp"

namespace accounts_test {
namespace {

// ASCII digits as their full-width forms (U+FF10..U+FF19); other characters unchanged.
std::string FullWidth(const std::string& s) {
  std::string out;
  for (const char ch : s) {
    if (ch >= '0' && ch <= '9') {
      out += "\xEF\xBC";
      out += static_cast<char>(0x90 + (ch - '0'));
    } else {
      out += ch;
    }
  }
  return out;
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

class AccountsServiceTest : public AccountsFixture {
 protected:
  // One account of each kind the login table needs.
  void MakeLoginAccounts() {
    live = MakeAccount({Unique("live"), UniquePhone(1), "right-pw"});
    deleted = MakeAccount({Unique("gone"), UniquePhone(2), "right-pw", 1, true});
    frozen = MakeAccount({Unique("frozen"), UniquePhone(3), "right-pw", 2});
  }
  SysUser live, deleted, frozen;
};

TEST_F(AccountsServiceTest, LoginOutcomesForStudentAndAdministratorLogins) {
  MakeLoginAccounts();
  struct Case {
    const char* name;
    bool student;  // Login by phone, else SysLogin by user name
    std::string identifier;
    std::string password;
    std::string error;  // empty: success
  };
  const std::vector<Case> cases = {
      {"student unknown", true, UniquePhone(9), "right-pw", "用户不存在"},
      {"student by user name", true, live.Username, "right-pw", "用户不存在"},
      {"student deleted", true, deleted.Phone, "right-pw", "用户不存在"},
      {"student frozen, wrong password", true, frozen.Phone, "wrong", "账号已被冻结"},
      {"student wrong password", true, live.Phone, "wrong", "用户名或密码错误"},
      {"student success", true, live.Phone, "right-pw", ""},
      {"admin unknown", false, Unique("nobody"), "right-pw", "用户不存在"},
      {"admin by phone", false, live.Phone, "right-pw", "用户不存在"},
      {"admin deleted", false, deleted.Username, "right-pw", "用户不存在"},
      {"admin frozen, wrong password", false, frozen.Username, "wrong", "账号已被冻结"},
      {"admin wrong password", false, live.Username, "wrong", "用户名或密码错误"},
      // Names compare exactly: another letter case, trailing spaces, a NUL byte or full-width
      // digits name no account.
      {"admin other case", false, Upper(live.Username), "right-pw", "用户不存在"},
      {"admin trailing spaces", false, live.Username + "   ", "right-pw", "用户不存在"},
      {"student trailing spaces", true, live.Phone + "   ", "right-pw", "用户不存在"},
      {"student trailing NUL", true, live.Phone + std::string(1, '\0'), "right-pw", "用户不存在"},
      {"student full-width digits", true, FullWidth(live.Phone), "right-pw", "用户不存在"},
      {"admin success", false, live.Username, "right-pw", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = c.student ? login_->Login(c.identifier, c.password)
                            : login_->SysLogin(c.identifier, c.password);
    if (!c.error.empty()) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(result.ok()) << result.error().message;
    TrackToken(result->token);
    EXPECT_EQ(result->token.size(), 36u);
    EXPECT_EQ(result->user.Token, result->token);
    EXPECT_EQ(result->user.ID, live.ID);
    EXPECT_EQ(result->user.Username, live.Username);
    EXPECT_EQ(result->user.Phone, live.Phone);
    EXPECT_EQ(result->user.Email, live.Email);
  }
}

TEST_F(AccountsServiceTest, SessionIsStoredRenewedAndEndedInRedis) {
  const SysUser user = MakeAccount({Unique("sess"), UniquePhone(1), "pw-1"});
  auto first = login_->SysLogin(user.Username, "pw-1");
  auto second = login_->Login(user.Phone, "pw-1");
  ASSERT_TRUE(first.ok() && second.ok());
  TrackToken(first->token);
  TrackToken(second->token);
  EXPECT_NE(first->token, second->token);

  // The key holds the LoginUser snapshot as JSON, with a 24-hour life.
  auto stored = redis_->get("login:token:" + first->token);
  ASSERT_TRUE(stored.ok() && stored->has_value());
  EXPECT_EQ(**stored, record::ToJson(first->user));
  auto json = record::ParseJson(**stored);
  ASSERT_TRUE(json.ok());
  ASSERT_NE(json->find("token"), nullptr);
  EXPECT_EQ(json->find("token")->asString(), first->token);
  EXPECT_GT(SessionTTL(first->token), 86400 - 60);
  EXPECT_LE(SessionTTL(first->token), 86400);

  // Every resolution sets the life back to 24 hours.
  ASSERT_TRUE(redis_->expire("login:token:" + first->token, std::chrono::seconds(100)).ok());
  auto resolved = sessions_->Find(first->token);
  ASSERT_TRUE(resolved.ok());
  EXPECT_EQ(resolved->ID, user.ID);
  EXPECT_EQ(resolved->Token, first->token);
  EXPECT_GT(SessionTTL(first->token), 86400 - 60);
  // ... and the account's set of tokens too, enrolling a token that the set lacks.
  const std::string accountKey = "login:account:" + user.ID;
  ASSERT_TRUE(redis_->command({"SREM", accountKey, first->token}).ok());
  ASSERT_TRUE(redis_->expire(accountKey, std::chrono::seconds(100)).ok());
  ASSERT_TRUE(sessions_->Find(first->token).ok());
  const auto enrolled = redis_->command({"SISMEMBER", accountKey, first->token});
  ASSERT_TRUE(enrolled.ok());
  EXPECT_EQ(enrolled->integer, 1);
  const auto accountTTL = redis_->command({"TTL", accountKey});
  ASSERT_TRUE(accountTTL.ok());
  EXPECT_GT(accountTTL->integer, 86400 - 60);

  // Both sessions of the account work; logging one out leaves the other.
  EXPECT_TRUE(sessions_->Find(second->token).ok());
  EXPECT_TRUE(login_->Logout(first->token).ok());
  auto gone = sessions_->Find(first->token);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message, "未登录或登录已过期");
  EXPECT_TRUE(login_->Logout(first->token).ok());  // a second logout is no error
  EXPECT_TRUE(sessions_->Find(second->token).ok());

  // A value that is not a LoginUser.
  const std::string broken = "broken-" + user.ID;
  TrackToken(broken);
  ASSERT_TRUE(redis_->set("login:token:" + broken, "not json", std::chrono::seconds(60)).ok());
  auto bad = sessions_->Find(broken);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().message, "登录信息异常");
  EXPECT_FALSE(sessions_->Find("").ok());
}

TEST_F(AccountsServiceTest, ListLeavesOutDeletedAccountsAndSecrets) {
  const SysUser kept = MakeAccount({Unique("kept"), UniquePhone(1), "pw"});
  const SysUser gone = MakeAccount({Unique("gone"), UniquePhone(2), "pw", 1, true});
  const auto stored = Stored(kept.ID);
  ASSERT_TRUE(stored.has_value());

  auto all = service_->List(1, -1);  // no LIMIT: every live account
  ASSERT_TRUE(all.ok()) << all.error().message;
  bool sawKept = false;
  for (const auto& u : all->list) {
    EXPECT_EQ(u.DelFlag, 0) << u.ID;
    EXPECT_NE(u.ID, gone.ID);
    sawKept = sawKept || u.ID == kept.ID;
  }
  EXPECT_TRUE(sawKept);
  EXPECT_GE(all->total, 1);

  const std::string json = record::ToJson(all->list);
  EXPECT_EQ(json.find("\"password\""), std::string::npos);
  EXPECT_EQ(json.find("\"salt\""), std::string::npos);
  EXPECT_EQ(json.find(stored->Password), std::string::npos);

  auto none = service_->List(1, 0);  // size 0: no rows, the full total
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->list.empty());
  EXPECT_GE(none->total, 1);
  auto pageZero = service_->List(0, 1);  // a page below 1 starts at the first row
  ASSERT_TRUE(pageZero.ok());
  EXPECT_EQ(pageZero->list.size(), 1u);

  auto found = service_->GetByID(gone.ID);
  ASSERT_FALSE(found.ok());
  EXPECT_EQ(found.error().message, "record not found");
}

TEST_F(AccountsServiceTest, CreateHashesTheInitialPasswordAndSetsTheStates) {
  SysUser user;
  user.Username = Unique("new");
  user.Phone = UniquePhone(1);
  user.Password = "initial-pw";
  user.Status = 2;
  user.DelFlag = 1;
  ASSERT_TRUE(service_->Create(user).ok());
  Track(user.ID);

  const auto stored = Stored(user.ID);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->ID.size(), 36u);
  EXPECT_EQ(stored->Status, 1);
  EXPECT_EQ(stored->DelFlag, 0);
  EXPECT_FALSE(stored->CreateTime.isZero());
  EXPECT_EQ(stored->Salt.size(), 8u);
  auto expected = common::Encrypt(user.Username, "initial-pw", stored->Salt);
  ASSERT_TRUE(expected.ok());
  EXPECT_EQ(stored->Password, *expected);
  auto login = login_->Login(user.Phone, "initial-pw");
  ASSERT_TRUE(login.ok()) << login.error().message;
  TrackToken(login->token);
}

TEST_F(AccountsServiceTest, ReplaceKeepsPasswordAndWritesEveryOtherColumn) {
  const SysUser original = MakeAccount({Unique("repl"), UniquePhone(1), "keep-me", 1, true});
  const auto before = Stored(original.ID);
  ASSERT_TRUE(before.has_value());

  SysUser replacement;  // no status, no delFlag, no password: as a body without them
  replacement.ID = original.ID;
  replacement.Username = original.Username;
  replacement.Phone = original.Phone;
  replacement.Realname = "新名字";
  ASSERT_TRUE(service_->Update(replacement).ok());

  const auto after = Stored(original.ID);
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->Password, before->Password);
  EXPECT_EQ(after->Salt, before->Salt);
  EXPECT_EQ(after->Realname, "新名字");
  EXPECT_EQ(after->Email, "");   // absent members become empty
  EXPECT_EQ(after->DelFlag, 0);  // so a deleted account is restored
  EXPECT_EQ(after->Status, 0);   // status 0 still logs in
  EXPECT_TRUE(after->CreateTime.isZero());
  EXPECT_FALSE(after->UpdateTime.isZero());
  auto login = login_->SysLogin(original.Username, "keep-me");
  ASSERT_TRUE(login.ok()) << login.error().message;
  TrackToken(login->token);

  // An id that no row has is inserted.
  SysUser fresh;
  fresh.ID = common::NewUUID();
  fresh.Username = Unique("ins");
  Track(fresh.ID);
  ASSERT_TRUE(service_->Update(fresh).ok());
  EXPECT_TRUE(service_->GetByID(fresh.ID).ok());
}

TEST_F(AccountsServiceTest, PasswordChangeCases) {
  const SysUser user = MakeAccount({Unique("chg"), UniquePhone(1), "old-pw"});
  const SysUser gone = MakeAccount({Unique("chg-gone"), UniquePhone(2), "old-pw", 1, true});
  const auto before = Stored(user.ID);
  ASSERT_TRUE(before.has_value());

  auto wrongOld = service_->UpdatePassword(user.ID, "not-it", "new-pw");
  ASSERT_FALSE(wrongOld.ok());
  EXPECT_EQ(wrongOld.error().message, "原密码错误");
  EXPECT_EQ(Stored(user.ID)->Password, before->Password);

  auto deleted = service_->UpdatePassword(gone.ID, "old-pw", "new-pw");
  ASSERT_FALSE(deleted.ok());
  EXPECT_EQ(deleted.error().message, "用户不存在");

  ASSERT_TRUE(service_->UpdatePassword(user.ID, "old-pw", "new-pw").ok());
  const auto after = Stored(user.ID);
  EXPECT_EQ(after->Salt, before->Salt);
  EXPECT_NE(after->Password, before->Password);
  auto oldLogin = login_->SysLogin(user.Username, "old-pw");
  ASSERT_FALSE(oldLogin.ok());
  EXPECT_EQ(oldLogin.error().message, "用户名或密码错误");
  auto newLogin = login_->SysLogin(user.Username, "new-pw");
  ASSERT_TRUE(newLogin.ok());
  TrackToken(newLogin->token);
}

// Statements the mapper sends, as the SQL log would show them.
std::mutex gLogMu;
std::vector<std::string> gLogged;

class SysUserMapperTest : public AccountsFixture {
 protected:
  void SetUp() override {
    // The database with a logger that keeps the rendered statements.
    SetUpWith([](const db::StatementRecord& rec) {
      std::lock_guard lock(gLogMu);
      gLogged.push_back(rec.sql);
    });
    if (db_) mapper_.emplace(modules::accounts::NewSysUserMapper(*db_));
    std::lock_guard lock(gLogMu);
    gLogged.clear();
  }
  static std::vector<std::string> Logged() {
    std::lock_guard lock(gLogMu);
    return gLogged;
  }
  std::optional<modules::accounts::SysUserMapper> mapper_;
};

TEST_F(SysUserMapperTest, UpdateFieldsSortsQuotesBindsAndHidesSecrets) {
  const SysUser user = MakeAccount({Unique("patch"), UniquePhone(1), "pw", 1, true});
  {
    std::lock_guard lock(gLogMu);
    gLogged.clear();
  }
  record::JsonObject fields;
  fields.emplace_back("realname", "O'Brien; DROP TABLE sys_user");
  fields.emplace_back("salt", "s3cr3t-s");
  fields.emplace_back("del_flag", 0);  // reaches a deleted row and restores it
  fields.emplace_back("depart_ids",
                      record::JsonArray{record::JsonValue("a"), record::JsonValue(2)});
  fields.emplace_back("password", "hash-not-for-logs");
  ASSERT_TRUE(mapper_->UpdateFields(user.ID, fields).ok());
  const auto logged = Logged();

  const auto stored = Stored(user.ID);
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->Realname, "O'Brien; DROP TABLE sys_user");
  EXPECT_EQ(stored->Salt, "s3cr3t-s");
  EXPECT_EQ(stored->Password, "hash-not-for-logs");
  EXPECT_EQ(stored->DelFlag, 0);
  EXPECT_EQ(stored->DepartIds, R"(["a",2])");

  ASSERT_EQ(logged.size(), 1u);
  const std::string& sql = logged[0];
  EXPECT_EQ(sql.find("s3cr3t-s"), std::string::npos) << sql;
  EXPECT_EQ(sql.find("hash-not-for-logs"), std::string::npos) << sql;
  // Keys in ascending order, each a quoted identifier.
  const auto pos = [&](const char* col) { return sql.find(col); };
  EXPECT_LT(pos("`del_flag`"), pos("`depart_ids`"));
  EXPECT_LT(pos("`depart_ids`"), pos("`password`"));
  EXPECT_LT(pos("`password`"), pos("`realname`"));
  EXPECT_LT(pos("`realname`"), pos("`salt`"));

  // Column names ignore letter case, and so does the masking of the secrets.
  ASSERT_TRUE(
      mapper_->UpdateFields(user.ID, {{"PassWord", "other-hash"}, {"SALT", "other-s"}}).ok());
  const std::string cased = Logged().back();
  EXPECT_EQ(cased.find("other-hash"), std::string::npos) << cased;
  EXPECT_EQ(cased.find("other-s"), std::string::npos) << cased;
  EXPECT_EQ(Stored(user.ID)->Password, "other-hash");

  // Nothing to set: no statement at all.
  const std::size_t before = Logged().size();
  ASSERT_TRUE(mapper_->UpdateFields(user.ID, {}).ok());
  EXPECT_EQ(Logged().size(), before);

  // A key that names no column is the database's error; a quote cannot leave the identifier.
  auto unknown = mapper_->UpdateFields(user.ID, {{"no_such`col", "x"}});
  ASSERT_FALSE(unknown.ok());
  EXPECT_NE(unknown.error().message.find("no_such`col"), std::string::npos)
      << unknown.error().message;
}

TEST_F(SysUserMapperTest, CreateLogsNoHashAndFindsResolveTiesAndSkipDeletedRows) {
  const SysUser a = MakeAccount({Unique("twin"), UniquePhone(1), "pw-a"});
  const SysUser b = MakeAccount({Unique("twin-b"), UniquePhone(1), "pw-b"});
  const auto logged = Logged();
  const auto storedA = Stored(a.ID);
  ASSERT_TRUE(storedA.has_value());
  for (const auto& sql : logged) {
    EXPECT_EQ(sql.find(storedA->Password), std::string::npos) << sql;
    EXPECT_EQ(sql.find(storedA->Salt), std::string::npos) << sql;
  }
  // Same phone, and then the same user name: the smaller id wins.
  ASSERT_TRUE(mapper_->UpdateFields(b.ID, {{"username", a.Username}}).ok());
  const std::string smaller = std::min(a.ID, b.ID);
  auto byPhone = mapper_->FindByPhone(a.Phone);
  ASSERT_TRUE(byPhone.ok());
  EXPECT_EQ(byPhone->ID, smaller);
  auto byName = mapper_->FindByUsername(a.Username);
  ASSERT_TRUE(byName.ok());
  EXPECT_EQ(byName->ID, smaller);

  // Deleting (twice, or an unknown id) succeeds; the row is then invisible to every find.
  ASSERT_TRUE(mapper_->Delete(smaller).ok());
  ASSERT_TRUE(mapper_->Delete(smaller).ok());
  ASSERT_TRUE(mapper_->Delete(common::NewUUID()).ok());
  EXPECT_EQ(mapper_->FindByPhone(a.Phone)->ID, std::max(a.ID, b.ID));
  auto byId = mapper_->FindByID(smaller);
  ASSERT_FALSE(byId.ok());
  EXPECT_EQ(byId.error().message, "record not found");
  EXPECT_EQ(Stored(smaller)->DelFlag, 1);
}

}  // namespace
}  // namespace accounts_test

namespace accounts_test {
namespace {

// With security.password_scheme: argon2id, new passwords are stored as Argon2id and an old PBE
// hash becomes one at the next successful login; back on pbe, both forms still log in.
TEST_F(AccountsServiceTest, Argon2idStoresNewPasswordsAndReplacesOldHashesAtLogin) {
  const SysUser old = MakeAccount({Unique("pbe"), UniquePhone(1), "old-form-1"});
  const std::string pbeHash = Stored(old.ID)->Password;
  ASSERT_FALSE(pbeHash.starts_with("$argon2id$"));

  auto cfg = config::AppConfig();
  cfg.Security.PasswordScheme = "argon2id";
  config::SetAppConfig(cfg);
  const SysUser fresh = MakeAccount({Unique("argon"), UniquePhone(2), "new-form-1"});
  EXPECT_TRUE(Stored(fresh.ID)->Password.starts_with("$argon2id$v=19$"));
  auto login = login_->Login(fresh.Phone, "new-form-1");
  ASSERT_TRUE(login.ok()) << login.error().message;
  TrackToken(login->token);
  EXPECT_FALSE(login_->Login(fresh.Phone, "wrong-form-1").ok());

  // A wrong password changes nothing; the right one replaces the stored form.
  EXPECT_FALSE(login_->Login(old.Phone, "wrong-form-1").ok());
  EXPECT_EQ(Stored(old.ID)->Password, pbeHash);
  login = login_->Login(old.Phone, "old-form-1");
  ASSERT_TRUE(login.ok()) << login.error().message;
  TrackToken(login->token);
  EXPECT_TRUE(Stored(old.ID)->Password.starts_with("$argon2id$"));

  // An older deployment's setting: the Argon2id forms still log in and are kept as they are.
  cfg.Security.PasswordScheme = "pbe";
  config::SetAppConfig(cfg);
  const std::string argon = Stored(old.ID)->Password;
  login = login_->Login(old.Phone, "old-form-1");
  ASSERT_TRUE(login.ok()) << login.error().message;
  TrackToken(login->token);
  EXPECT_EQ(Stored(old.ID)->Password, argon);
  EXPECT_TRUE(service_->UpdatePassword(old.ID, "old-form-1", "pbe-again-1").ok());
  EXPECT_FALSE(Stored(old.ID)->Password.starts_with("$argon2id$"));
}

}  // namespace
}  // namespace accounts_test
