// "Try it out" on the demo data: each operation's documented request (its example body and
// parameter examples) gets its documented success, for a student of the README's score and an
// administrator. Operations whose path names a record are left out: an example id names no row
// of a given database. The answers are held against the description as every e2e answer is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "modules/accounts/redis_session_store.hpp"
#include "record/json_value.hpp"
#include "support/api_conformance.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using record::JsonValue;
using test_support::ServiceProcess;

constexpr const char* kScoreBody =
    R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
    R"("ProfessionalCategory":"美术类","ProfessionalCategoryChildren":[],)"
    R"("ProfessionalCategoryChildrenScore":{},"ProfessionalScore":228,"CulturalScore":480,)"
    R"("EnglishScore":100,"ChineseScore":100,"Province":"北京"})";

// Operations a replay must not run: the logins take real credentials, the logouts would end the
// replay's own sessions, a reset or password change needs a record of its own.
bool LeftOut(const std::string& path) {
  return path.find('{') != std::string::npos || path.ends_with("/login") ||
         path.ends_with("/logout");
}

std::string Encoded(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char ch : text) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
        ch == '-' || ch == '_' || ch == '.') {
      out.push_back(static_cast<char>(ch));
    } else {
      out += {'%', hex[ch >> 4], hex[ch & 15]};
    }
  }
  return out;
}

// The demo data in a database of its own, shaped like the suite's test database (full or the
// documented tables only): what the examples write there is dropped with it.
class DocumentedExamplesE2E : public ::testing::Test {
 protected:
  static std::string DatabaseName() {
    return test_support::TestConfig().Database.Database + "_replay";
  }

  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    main_ = std::move(opened).value();
    const std::string quoted = "`" + DatabaseName() + "`";
    ASSERT_TRUE(main_->exec("DROP DATABASE IF EXISTS " + quoted).ok());
    ASSERT_TRUE(main_
                    ->exec("CREATE DATABASE " + quoted +
                           " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci")
                    .ok());
    auto tables = main_->query(
        "SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE()");
    ASSERT_TRUE(tables.ok());
    for (const auto& row : tables->rows) {
      const std::string table = "`" + row.at(0).value_or("") + "`";
      ASSERT_TRUE(main_->exec("CREATE TABLE " + quoted + "." + table + " LIKE " + table).ok());
    }
    auto replay =
        test_support::OpenTestDatabase([](db::Options& o) { o.database = DatabaseName(); });
    ASSERT_TRUE(replay.ok()) << replay.error().message;
    db_ = std::move(replay).value();
    redis_ = test_support::OpenTestRedis();

    dir_ = std::filesystem::temp_directory_path() /
           ("artadvisor-replay-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    std::ifstream in(test_support::TestConfigPath());
    std::ofstream config(dir_ / "config.yaml");
    for (std::string line; std::getline(in, line);)
      config << (line.starts_with("  database: ") ? "  database: " + DatabaseName() : line) << "\n";
    config.close();
    const std::string loader = "timeout -k 5 120 " + test_support::SourceDir() +
                               "/scripts/demo-data --force --config " +
                               (dir_ / "config.yaml").string() + " >/dev/null";
    ASSERT_EQ(std::system(loader.c_str()), 0) << loader;
    run_ = common::NewUUID().substr(0, 8);
  }

  void TearDown() override {
    if (db_) db_->close();
    if (main_) (void)main_->exec("DROP DATABASE IF EXISTS `" + DatabaseName() + "`");
    for (const auto& user : {Student(), Admin()}) {
      (void)redis_->del("user:score:" + user);
      (void)redis_->del(modules::accounts::RedisSessionStore::AccountKey(user));
    }
    for (const auto& token : tokens_) (void)redis_->del("login:token:" + token);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Student() const { return "replay-student-" + run_; }
  std::string Admin() const { return "replay-admin-" + run_; }

  // An account row and a session for it, as a login would leave them.
  std::string SessionOf(const std::string& id) {
    EXPECT_TRUE(db_->exec("INSERT INTO sys_user (id, username, phone, del_flag, status) VALUES "
                          "(?, ?, ?, 0, 1)",
                          {id, id, id})
                    .ok());
    common::LoginUser user;
    user.ID = id;
    user.Username = id;
    const std::string token = "replay-" + common::NewUUID();
    EXPECT_TRUE(modules::accounts::RedisSessionStore(*redis_).Save(token, user).ok());
    tokens_.push_back(token);
    return token;
  }

  std::unique_ptr<db::Database> main_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  std::filesystem::path dir_;
  std::string run_;
  std::vector<std::string> tokens_;
};

TEST_F(DocumentedExamplesE2E, EveryDocumentedRequestSucceedsOnTheDemoData) {
  ServiceProcess service({.overrides = {{"database.database", DatabaseName()},
                                        {"security.admins", "[" + Admin() + "]"},
                                        {"season.home_province", "北京"}}});
  const std::string student = SessionOf(Student());
  const std::string admin = SessionOf(Admin());
  const auto send = [&](const std::string& method, const std::string& target,
                        const std::string& token, const std::string& body) {
    test_support::HeaderList headers{{"Authorization", "Bearer " + token}};
    if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
    return service.call(method, target, headers, body);
  };
  // The README's student first saves the README's score.
  ASSERT_EQ(send("POST", "/api/user/score/save-score", student, kScoreBody).status, 200);

  const auto& doc = test_support::ApiDescription();
  const bool rulesTable = db_->hasColumn("zq_province_rule", "id");
  int replayed = 0;
  for (const auto& [path, item] : doc.find("paths")->asObject()) {
    if (LeftOut(path)) continue;
    for (const auto& [method, op] : item.asObject()) {
      std::string query;
      std::string body;
      for (const auto& p : op.find("parameters")->asArray()) {
        const auto* example = p.find("x-example");
        if (example == nullptr) continue;
        const std::string in = p.find("in")->asString();
        if (in == "body") {
          body = record::ToJson(*example);
        } else if (in == "query") {
          const std::string text =
              example->isString() ? example->asString() : record::ToJson(*example);
          query += (query.empty() ? "?" : "&") + p.find("name")->asString() + "=" + Encoded(text);
        }
      }
      std::string upper = method;
      for (auto& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
      const std::string target = "/api" + path + query;
      const bool ofStudent = path.starts_with("/user/");
      SCOPED_TRACE(upper + " " + target + " " + body.substr(0, 200));
      const auto answer = send(upper, target, ofStudent ? student : admin, body);
      ++replayed;
      // A resource over an optional table the database lacks answers its documented 503.
      const bool missingTable = path.starts_with("/zq-province-rules") && !rulesTable;
      EXPECT_EQ(answer.status, missingTable ? 503 : 200) << answer.body.substr(0, 400);
      // Each example stands alone: the batch of the rule example would meet the one the single
      // create made (one rule per province, year and category).
      if (rulesTable && upper == "POST")
        (void)db_->exec("DELETE FROM zq_province_rule WHERE id NOT LIKE 'demo-%'");
    }
  }
  EXPECT_GT(replayed, 30);
}

}  // namespace
