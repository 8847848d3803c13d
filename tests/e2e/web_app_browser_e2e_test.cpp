// The web app in a real browser against the built server: the test seeds admission plans of a
// category unique to the run (two batches, so a generated form draws a finding), a student and
// an administrator; tests/browser/web_app.mjs (playwright-core driving Debian's Chromium) then
// walks the student's pages and the administrator's freeze, saving screenshots at desktop and
// phone widths. Everything the run writes is removed at the end, however the test ends.
// scripts/test installs Chromium and the script's node_modules; without them this test fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cache/redis.hpp"
#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "record/json_value.hpp"
#include "support/service_process.hpp"
#include "support/shell_command.hpp"
#include "support/test_env.hpp"

namespace {

namespace fs = std::filesystem;
using record::JsonArray;
using record::JsonObject;
using record::JsonValue;
using test_support::RunCapturing;
using test_support::RunWithInput;
using test_support::ServiceProcess;
using test_support::ShellQuoted;

// Both tests only check that this file exists. The path is not among the arguments of the scripts,
// so changing it here does not tell them about another browser.
constexpr const char* kChromium = "/usr/bin/chromium";
// A hard bound around the script, which keeps its own deadline.
constexpr const char* kScriptTimeout = "timeout -k 5 200";

// Removes what the run wrote, straight from the database and Redis.
struct RunCleanup {
  // Borrowed pointers: the destructor uses both without a null check, so they must be set and the
  // objects they point to must outlive this one.
  db::Database* db = nullptr;
  cache::Redis* redis = nullptr;
  // Unique to the run. The plan, history, control line and calculation rows are deleted by it, so
  // a shared value here would delete other rows too.
  std::string category;
  // Known before any account exists, while accountIds grows as the ids are learned from the
  // service's answers.
  std::vector<std::string> usernames;
  std::vector<std::string> accountIds;

  // Runs on every return from the test, including a failed ASSERT. Results are discarded so that
  // one failed delete does not keep the later ones from being tried.
  ~RunCleanup() {
    // Child rows go before their parents: the subqueries find volunteer records and calculation
    // rows through zq_volunteer and zq_user_score, so deleting those parents first would leave the
    // children unmatched. An empty list skips this loop.
    for (const auto& id : accountIds) {
      (void)db->exec(
          "DELETE FROM zq_volunteer_record WHERE volunteer_id IN "
          "(SELECT id FROM zq_volunteer WHERE create_by = ?)",
          {id});
      (void)db->exec("DELETE FROM zq_volunteer WHERE create_by = ?", {id});
      (void)db->exec(
          "DELETE FROM zq_calculation_major_2025_2 WHERE score_id IN "
          "(SELECT id FROM zq_user_score WHERE create_by = ?)",
          {id});
      (void)db->exec("DELETE FROM zq_user_score WHERE create_by = ?", {id});
      (void)redis->del("user:score:" + id);
    }
    // Accounts are removed by name rather than id, so a run that stopped between creating an
    // account and learning its id still removes it.
    for (const auto& name : usernames)
      (void)db->exec("DELETE FROM sys_user WHERE username = ?", {name});
    (void)db->exec("DELETE FROM zq_calculation_major_2025_2 WHERE major_type = ?", {category});
    (void)db->exec("DELETE FROM zq_school_major WHERE major_type = ?", {category});
    (void)db->exec("DELETE FROM zq_history_major_enroll WHERE major_type = ?", {category});
    (void)db->exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                   {category});
  }
};

// One plan and its two history years; the student (文化 480, 专业 228) measures against the
// 2026 line 430/200 of its batch, so the margins give one plan per band (journey test's table).
struct PlanSeed {
  // Must differ between plans: it is also the only part of the major's name that varies.
  std::string majorCode;
  std::string batch;
  // Admission lines on the scale of the 专业 score. The history rows carry a control line of 200, so
  // 240 stands for a margin of 40 and 230 for a margin of 30.
  double admission2025;
  double admission2024;
};

// Built on the first call and kept for the whole process, so the returned reference stays valid. A
// batch used here also needs a 2026 control line, which the test inserts from its own list of
// batches.
const std::vector<PlanSeed>& Plans() {
  static const std::vector<PlanSeed> plans = {
      {"W-REACH", "本科", 240, 230},    // margins 40 and 30 against the student's 28: 60
      {"W-STABLE", "本科", 228, 228},   // 28 as the student's: 75
      {"W-SAFE", "本科", 210, 210},     // clamped to 95
      {"W-HARD", "本科", 256, 256},     // 37.5
      {"W-EARLY", "提前批", 205, 205},  // 95 in another batch: a generated form mixes batches
  };
  return plans;
}

// Reads data.token and, when asked, data.user.id from a login answer. An unparsable body or a
// token that is missing or not a string gives an empty string, which the caller must check; *id is
// written only when a string id is found and otherwise keeps its value.
std::string TokenOf(const test_support::HttpResponse& login, std::string* id = nullptr) {
  const auto parsed = record::ParseJson(login.body);
  if (!parsed.ok()) return {};
  const auto* data = parsed->find("data");
  const auto* token = data != nullptr ? data->find("token") : nullptr;
  if (id != nullptr) {
    const auto* user = data != nullptr ? data->find("user") : nullptr;
    const auto* userId = user != nullptr ? user->find("id") : nullptr;
    if (userId != nullptr && userId->isString()) *id = userId->asString();
  }
  return token != nullptr && token->isString() ? token->asString() : std::string();
}

// The order matters: prerequisites, cleanup guard, service, administrator, student, plans with
// their history, control lines, and the browser last. Each ASSERT stops the test before a later
// step could run on incomplete data.
TEST(WebAppBrowserE2E, StudentJourneyAndAdministratorFreezeInChromium) {
  const fs::path browserDir = fs::path(test_support::SourceDir()) / "tests" / "browser";
  ASSERT_TRUE(fs::exists(kChromium))
      << kChromium << " is missing: scripts/test installs Debian's chromium package";
  // "command -v" exits with 0 only when the shell finds node, so a missing node is reported here
  // by name and before anything is written.
  ASSERT_EQ(std::system("command -v node >/dev/null 2>&1"), 0) << "node is not on PATH";
  ASSERT_TRUE(fs::exists(browserDir / "node_modules" / "playwright-core" / "package.json"))
      << "playwright-core is not installed: scripts/test runs npm ci in " << browserDir;

  // Eight hexadecimal digits that mark all names of this run, so runs sharing the test database do
  // not collide on them. They need no escaping in the JSON and SQL below.
  const std::string run = common::NewUUID().substr(0, 8);
  const std::string category = "网页美术-" + run;
  const std::string schoolCode = "WEB" + run;
  const std::string adminName = "webapp-admin-" + run;
  const std::string adminPassword = "webapp-admin-pass-" + run;
  const std::string studentName = "webapp-student-" + run;
  const std::string studentPassword = "webapp-student-pass-" + run;
  // The run's digits read as a hexadecimal number, cut to at most eight decimal digits. For
  // example ffffffff is 4294967295, the remainder is 94967295 and the phone becomes 19894967295;
  // without the remainder it would have thirteen digits.
  const std::string phone = "198" + std::to_string(std::stoul(run, nullptr, 16) % 100000000UL);

  auto opened = test_support::OpenTestDatabase();
  ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                           << opened.error().message;
  const std::unique_ptr<db::Database> database = std::move(opened).value();
  const std::unique_ptr<cache::Redis> redis = test_support::OpenTestRedis();
  ASSERT_TRUE(redis->ping().ok()) << "test Redis not reachable";
  // Declared after the database and Redis and before the service. Destruction runs in reverse, so
  // the service object goes first, then the rows are deleted, and only then are the two
  // connections closed.
  RunCleanup cleanup{.db = database.get(),
                     .redis = redis.get(),
                     .category = category,
                     .usernames = {adminName, studentName},
                     .accountIds = {}};

  // The brackets make a list of one name. The administrator is named in the configuration before
  // the account exists; the tool creates it below.
  ServiceProcess service({.overrides = {{"security.admins", "[" + adminName + "]"}}});
  const test_support::HeaderList json = {{"Content-Type", "application/json"}};

  // The administrator, made with the command-line tool as an operator would.
  const fs::path tool = fs::path(test_support::BinaryPath()).parent_path() / "artadvisor-admin";
  ASSERT_TRUE(fs::exists(tool)) << tool << " is not built";
  const fs::path toolLog = service.dir() / "admin.out";
  // The tool gets the configuration file of this very service, so both work on the same stores.
  // The password goes in through standard input, ended by a newline, and the tool's output goes to
  // a log that is shown if the command fails.
  ASSERT_EQ(RunWithInput(ShellQuoted(tool.string()) + " -c " +
                             ShellQuoted(service.configPath().string()) +
                             " create-user --username " + ShellQuoted(adminName) +
                             " --realname 网页管理员 > " + ShellQuoted(toolLog.string()) + " 2>&1",
                         adminPassword + "\n"),
            0)
      << test_support::ReadFileText(toolLog);
  const auto adminLogin =
      service.call("POST", "/api/sys/auth/login", json,
                   R"({"username":")" + adminName + R"(","password":")" + adminPassword + R"("})");
  std::string adminId;
  const std::string adminToken = TokenOf(adminLogin, &adminId);
  ASSERT_FALSE(adminToken.empty()) << adminLogin.body;
  // Recorded as soon as it is known, so that a failure in any later step still removes what this
  // account created.
  cleanup.accountIds.push_back(adminId);
  const test_support::HeaderList asAdmin = {{"Content-Type", "application/json"},
                                            {"Authorization", "Bearer " + adminToken}};

  // The student and the plans.
  const auto created =
      service.call("POST", "/api/sys-users", asAdmin,
                   record::ToJson(JsonValue(JsonObject{{"username", studentName},
                                                       {"realname", "网页考生"},
                                                       {"phone", phone},
                                                       {"password", studentPassword}})));
  ASSERT_EQ(created.status, 200) << created.body;
  const auto createdJson = record::ParseJson(created.body);
  ASSERT_TRUE(createdJson.ok());
  // The browser script acts as this student later, and the scores and forms it saves can be found
  // for deletion only through this id.
  cleanup.accountIds.push_back(createdJson->find("data")->find("id")->asString());

  JsonArray plans;
  JsonArray history;
  // Each seed gives one plan and two history rows, so the five seeds make 5 plans and 10 rows,
  // sent as two batches.
  for (const auto& p : Plans()) {
    const std::string majorName = "专业" + p.majorCode;
    // The run's unique category goes into majorType, the column the cleanup matches; "category"
    // holds the plain 文科.
    plans.emplace_back(JsonObject{{"schoolCode", schoolCode},
                                  {"schoolName", "网页学院"},
                                  {"majorCode", p.majorCode},
                                  {"majorName", majorName},
                                  {"majorType", category},
                                  {"category", "文科"},
                                  {"batch", p.batch},
                                  {"planNum", 4},
                                  {"tuition", "8000元/年"},
                                  {"state", "1"},
                                  {"rulesEnrollProbability", "文过专排"},
                                  {"privateRulesEnrollProbability", "文过专排"}});
    // The first element spells out the pair type, from which the type of the whole list is
    // deduced; the second can then be bare braces.
    for (const auto& [year, admission] :
         {std::pair<std::string, double>{"2025", p.admission2025}, {"2024", p.admission2024}}) {
      // The operator weighs 文 by 0 and 专 by 1, so scores of 480 and 228 come to 228, the same
      // scale as admissionLine. School, major, type, category and batch repeat the plan's values,
      // so the history describes the same plan.
      history.emplace_back(JsonObject{{"schoolCode", schoolCode},
                                      {"schoolName", "网页学院"},
                                      {"majorCode", p.majorCode},
                                      {"majorName", majorName},
                                      {"majorType", category},
                                      {"category", "文科"},
                                      {"batch", p.batch},
                                      {"year", year},
                                      {"enrollmentCode", "E" + year},
                                      {"rulesEnrollProbability", "文过专排"},
                                      {"probabilityOperator", "文*0+专*1"},
                                      {"admissionLine", admission},
                                      {"controlLine", 200}});
    }
  }
  const auto majors = service.call("POST", "/api/zq-school-majors/batch", asAdmin,
                                   record::ToJson(JsonValue(std::move(plans))));
  ASSERT_EQ(majors.status, 200) << majors.body;
  const auto enrolls = service.call("POST", "/api/zq-history-enrolls/batch", asAdmin,
                                    record::ToJson(JsonValue(std::move(history))));
  ASSERT_EQ(enrolls.status, 200) << enrolls.body;
  // This year's control lines come from the provincial data load, not the API.
  for (const std::string batch : {"本科", "提前批"}) {
    // One line for each batch that occurs in Plans(). The row bypasses the API, so the test sets
    // the id itself, and ProfessionalCategory carries the run's category for the cleanup. Against
    // 430/200 the student's 480/228 is 50 and 28 above.
    modules::admissions::ZqHistoryScoreControlLine line;
    line.ID = common::NewUUID();
    line.Year = "2026";
    line.ProfessionalCategory = category;
    line.Category = "文科";
    line.Batch = batch;
    line.CulturalScore = 430;
    line.SpecialScore = 200;
    const auto inserted = db::Insert(*database, line.TableName(), line);
    ASSERT_TRUE(inserted.ok()) << inserted.error().message;
  }

  const fs::path artifacts = fs::path(test_support::BinaryPath()).parent_path() / "test-artifacts";
  const std::string baseUrl = "http://127.0.0.1:" + std::to_string(service.port());
  std::string output;
  // The script takes its arguments by position, so this order must match what it reads: address,
  // screenshot directory, student phone and password, category, administrator name and password.
  // The student is identified by phone, not by username. If the script hangs, timeout ends it with
  // a nonzero status, which fails the check below.
  const int status = RunCapturing(
      std::string(kScriptTimeout) + " node " + ShellQuoted((browserDir / "web_app.mjs").string()) +
          " " + ShellQuoted(baseUrl) + " " + ShellQuoted(artifacts.string()) + " " +
          ShellQuoted(phone) + " " + ShellQuoted(studentPassword) + " " + ShellQuoted(category) +
          " " + ShellQuoted(adminName) + " " + ShellQuoted(adminPassword),
      output);
  // EXPECT rather than ASSERT, so that after a failed script the screenshots are still checked and
  // the output is still printed.
  EXPECT_EQ(status, 0) << output << "\nscreenshots: " << artifacts;
  for (const char* shot : {"web-app-recommend-desktop.png", "web-app-recommend-phone.png",
                           "web-app-form-desktop.png", "web-app-form-phone.png"})
    EXPECT_TRUE(fs::exists(artifacts / shot)) << "no screenshot " << artifacts / shot;
  std::cout << output << "screenshots: " << artifacts << "\n";
}

// With the signature guard on, a browser cannot sign: the app's first request is refused and
// the page says why (the app is for deployments without the guard or behind a signing gateway).
TEST(WebAppBrowserE2E, SignatureGuardRefusalIsExplainedOnThePage) {
  // Nothing is seeded and no account is made, so this test needs no RunCleanup. Node is not looked
  // for separately: if it is missing, the command below ends with a nonzero status.
  const fs::path browserDir = fs::path(test_support::SourceDir()) / "tests" / "browser";
  ASSERT_TRUE(fs::exists(kChromium)) << kChromium << " is missing";
  ASSERT_TRUE(fs::exists(browserDir / "node_modules" / "playwright-core" / "package.json"));
  // The guard's header name and key are given to the service only. The script receives just the
  // address and the screenshot path, so it has nothing to sign with.
  ServiceProcess service({.overrides = {{"security.enable", "true"},
                                        {"security.header_key", "X-App-Sign"},
                                        {"security.secret_key", "web-app-test-secret"}}});
  const fs::path screenshot = fs::path(test_support::BinaryPath()).parent_path() /
                              "test-artifacts" / "web-app-signature-phone.png";
  std::string output;
  const int status =
      RunCapturing(std::string(kScriptTimeout) + " node " +
                       ShellQuoted((browserDir / "web_app_signature.mjs").string()) + " " +
                       ShellQuoted("http://127.0.0.1:" + std::to_string(service.port())) + " " +
                       ShellQuoted(screenshot.string()),
                   output);
  // The exit status is the only verdict here, so the script's output is attached to explain a
  // failure.
  EXPECT_EQ(status, 0) << output;
  std::cout << output;
}

}  // namespace
