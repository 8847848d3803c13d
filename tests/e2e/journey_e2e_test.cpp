// The whole student journey against the built server with the signature guard and the rate
// limiter switched on, every request signed the way a real client signs it: an administrator
// made with artadvisor-admin creates a student and seeds admission plans of a category unique to
// the run, the student saves a score and reads the recommendations, the guards refuse forged,
// stale and too frequent requests, and logout ends the sessions. Everything the run writes to
// the shared test MariaDB and Redis is removed at the end, however the test ends.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cache/redis.hpp"
#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "record/json_value.hpp"
#include "support/admin_tool.hpp"
#include "support/http_client.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::ShellQuoted;

namespace fs = std::filesystem;
using record::JsonArray;
using record::JsonObject;
using record::JsonValue;
using test_support::HeaderList;
using test_support::HttpResponse;
using test_support::ServiceProcess;

constexpr const char* kSignHeader = "X-App-Sign";
constexpr const char* kTimestampHeader = "X-App-Timestamp";
constexpr const char* kOrigin = "http://journey.example";
// The peer address the limiter keys its counters by: the client connects over loopback.
constexpr const char* kClientIp = "127.0.0.1";
constexpr const char* kCalculationTable = "zq_calculation_major_2025_2";
// A hard bound around artadvisor-admin, which only talks to the database.
constexpr const char* kToolTimeout = "timeout -k 5 60";

// ---- signing ----

std::string Md5Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0x0f]);
  }
  return out;
}

std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// How a request is signed; everything but Valid is something the signature guard must refuse.
enum class Signing { Valid, Unsigned, WrongSecret, UpperCase, Expired };

// ---- answers ----

struct Reply {
  HttpResponse http;
  JsonValue body;  // null when the body is not JSON

  [[nodiscard]] int status() const { return http.status; }
  [[nodiscard]] const JsonValue* at(std::initializer_list<std::string_view> path) const {
    const JsonValue* v = &body;
    for (auto key : path) {
      v = v->find(key);
      if (v == nullptr) return nullptr;
    }
    return v;
  }
  [[nodiscard]] std::string text(std::initializer_list<std::string_view> path) const {
    const auto* v = at(path);
    return v != nullptr && v->isString() ? v->asString() : "<absent>";
  }
  [[nodiscard]] std::optional<double> number(std::initializer_list<std::string_view> path) const {
    const auto* v = at(path);
    return v != nullptr && v->isNumber() ? std::optional(v->asDouble()) : std::nullopt;
  }
  [[nodiscard]] std::string message() const { return text({"message"}); }
};

std::ostream& operator<<(std::ostream& out, const Reply& r) {
  return out << "HTTP " << r.http.status << " " << r.http.body;
}

// The exact envelope of a refusal, as the guards write it.
std::string ErrorBody(int code, std::string_view message) {
  return R"({"code":)" + std::to_string(code) + R"(,"message":")" + std::string(message) +
         R"(","data":null})";
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (std::isalnum(ch) != 0 || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out.push_back(static_cast<char>(ch));
    } else {
      out += {'%', kHex[ch >> 4], kHex[ch & 0x0f]};
    }
  }
  return out;
}

void ExpectCorsHeaders(const Reply& r) {
  const auto expected = test_support::ExpectedCorsHeaders(kOrigin);
  for (const auto& [name, value] : expected) {
    EXPECT_EQ(r.http.header(name).value_or("<absent>"), value) << name;
  }
}

// ---- the client ----

// Speaks to the service as the app does: JSON bodies, a bearer token, a fresh signed timestamp
// on every request. Remembers every path it touched so that their rate-limit counters can go.
class Client {
 public:
  Client(const ServiceProcess& service, std::string secret)
      : service_(service), secret_(std::move(secret)) {}

  Reply send(const std::string& method, const std::string& target, const std::string& token = {},
             const std::string& body = {}, Signing signing = Signing::Valid,
             HeaderList extra = {}) {
    HeaderList headers = std::move(extra);
    if (signing != Signing::Unsigned) {
      const std::int64_t ts =
          signing == Signing::Expired ? NowMillis() - 10 * 60 * 1000 : NowMillis();
      const std::string timestamp = std::to_string(ts);
      std::string sign =
          Md5Hex(timestamp + (signing == Signing::WrongSecret ? secret_ + "-forged" : secret_));
      if (signing == Signing::UpperCase) {
        std::transform(sign.begin(), sign.end(), sign.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      }
      headers.emplace_back(kTimestampHeader, timestamp);
      headers.emplace_back(kSignHeader, sign);
    }
    if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
    paths_.insert(target.substr(0, target.find('?')));

    Reply reply;
    reply.http = service_.call(method, target, std::move(headers), body);
    if (auto parsed = record::ParseJson(reply.http.body); parsed.ok()) {
      reply.body = std::move(parsed).value();
    }
    return reply;
  }

  [[nodiscard]] const std::set<std::string>& paths() const { return paths_; }

 private:
  const ServiceProcess& service_;
  std::string secret_;
  std::set<std::string> paths_;
};

// ---- the command-line tool ----

// Runs `command` through the shell with `input` on standard input; the exit status.
int RunWithInput(const std::string& command, const std::string& input) {
  FILE* pipe = ::popen(command.c_str(), "w");
  if (pipe == nullptr) return -1;
  std::fwrite(input.data(), 1, input.size(), pipe);
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

std::string LastLine(const std::string& text) {
  std::istringstream in(text);
  std::string last;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) last = line;
  }
  return last;
}

// ---- clean-up ----

// Removes everything the run wrote, straight from the database and Redis, so that a failure
// half-way leaves nothing behind either.
struct RunCleanup {
  db::Database* db = nullptr;
  cache::Redis* redis = nullptr;
  std::string category;
  std::vector<std::string> usernames;
  std::vector<std::string> accountIds;
  std::vector<std::string> tokens;
  const Client* client = nullptr;

  ~RunCleanup() {
    if (db != nullptr) {
      for (const auto& id : accountIds) {
        (void)db->exec(
            "DELETE FROM zq_calculation_major_2025_2 WHERE score_id IN "
            "(SELECT id FROM zq_user_score WHERE create_by = ?)",
            {id});
        (void)db->exec("DELETE FROM zq_user_score WHERE create_by = ?", {id});
        (void)db->exec("DELETE FROM sys_user WHERE id = ?", {id});
      }
      for (const auto& name : usernames) {
        (void)db->exec("DELETE FROM sys_user WHERE username = ?", {name});
      }
      (void)db->exec("DELETE FROM zq_calculation_major_2025_2 WHERE major_type = ?", {category});
      (void)db->exec("DELETE FROM zq_school_major WHERE major_type = ?", {category});
      (void)db->exec("DELETE FROM zq_history_major_enroll WHERE major_type = ?", {category});
      (void)db->exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                     {category});
    }
    if (redis != nullptr) {
      for (const auto& id : accountIds) (void)redis->del("user:score:" + id);
      for (const auto& token : tokens) (void)redis->del("login:token:" + token);
      if (client != nullptr) {
        // The counters are kept per route pattern (or "unmatched").
        auto keys = redis->command({"KEYS", "ratelimit:" + std::string(kClientIp) + ":*"});
        if (keys.ok())
          for (const auto& key : keys->elements) (void)redis->del(key.str);
      }
    }
  }
};

// ---- the seeded plans ----

// One admission plan of the run and the probability the engine must give the student
// (cultural 480, professional 228, 文科) against the 2026 line 本科 430/200. Each plan's
// history has the same expression as the 文过专排 default, so its line difference counts.
struct PlanSeed {
  std::string majorCode;
  double admission2025;
  double admission2024;
  double culturalMinimum;
  double probability;
  std::string band;
};

const std::vector<PlanSeed>& Plans() {
  static const std::vector<PlanSeed> plans = {
      // History margins 40 and 30 average 35; the student is 28 above: 28/35*75 = 60.
      {"J-REACH", 240, 230, 0, 60, "可冲击"},
      // Margin 28 both years, as the student's: 75.
      {"J-STABLE", 228, 228, 0, 75, "较稳妥"},
      // Margin 10: 210 raw, clamped to 95.
      {"J-SAFE", 210, 210, 0, 95, "可保底"},
      // Margin 56: 37.5.
      {"J-HARD", 256, 256, 0, 37.5, "难录取"},
      // A cultural minimum above the student's score: 0.
      {"J-LIMIT", 240, 230, 500, 0, "难录取"},
  };
  return plans;
}

TEST(JourneyE2E, StudentJourneyThroughBothGuards) {
  const std::string run = common::NewUUID().substr(0, 8);
  const std::string category = "旅程美术-" + run;
  const std::string schoolCode = "JRN" + run;
  const std::string secret = "journey-secret-" + run;
  const std::string adminName = "journey-admin-" + run;
  const std::string adminPassword = "journey-admin-pass-" + run;
  const std::string studentName = "journey-student-" + run;
  const std::string studentPassword = "journey-student-pass-" + run;
  const std::string phone = [&] {
    char digits[16];
    std::snprintf(digits, sizeof digits, "199%08lu", std::stoul(run, nullptr, 16) % 100000000UL);
    return std::string(digits);
  }();
  // A path of this run only, limited to two requests a minute: no other client shares its counter.
  const std::string limitedPath = "/api/user/score/journey-" + run;

  auto opened = test_support::OpenTestDatabase();
  ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                           << opened.error().message;
  const std::unique_ptr<db::Database> database = std::move(opened).value();
  const std::unique_ptr<cache::Redis> redis = test_support::OpenTestRedis();
  ASSERT_TRUE(redis->ping().ok()) << "test Redis not reachable";

  ServiceProcess service(
      {.overrides = {
           {"security.enable", "true"},
           {"security.header_key", kSignHeader},
           {"security.secret_key", secret},
           {"security.admins", "[" + adminName + "]"},
           {"rate_limit.enable", "true"},
           {"rate_limit.default.interval", "60"},
           {"rate_limit.default.max_requests", "1000"},
           // Replaces the test configuration's rules: logins fall under the
           // default, so other runs sharing this machine cannot exhaust them.
           {"rate_limit.rules", "{" + limitedPath + ": {interval: 60, max_requests: 2}}"},
       }});
  Client client(service, secret);
  RunCleanup cleanup{.db = database.get(),
                     .redis = redis.get(),
                     .category = category,
                     .usernames = {adminName, studentName},
                     .accountIds = {},
                     .tokens = {},
                     .client = &client};

  // ---- 1. the administrator ----
  std::string adminToken;
  {
    SCOPED_TRACE("administrator");
    const fs::path tool = fs::path(test_support::BinaryPath()).parent_path() / "artadvisor-admin";
    ASSERT_TRUE(fs::exists(tool)) << tool << " is not built";
    const fs::path out = service.dir() / "admin.out";
    const fs::path err = service.dir() / "admin.err";
    const int created =
        RunWithInput(std::string(kToolTimeout) + " " + ShellQuoted(tool.string()) + " -c " +
                         ShellQuoted(service.configPath().string()) + " create-user --username " +
                         ShellQuoted(adminName) + " --realname 旅程管理员 > " +
                         ShellQuoted(out.string()) + " 2> " + ShellQuoted(err.string()),
                     adminPassword + "\n");
    ASSERT_EQ(created, 0) << test_support::ReadFileText(err);
    const std::string adminId = LastLine(test_support::ReadFileText(out));
    ASSERT_EQ(adminId.size(), 36u) << test_support::ReadFileText(out);
    cleanup.accountIds.push_back(adminId);

    const auto login =
        client.send("POST", "/api/sys/auth/login", {},
                    R"({"username":")" + adminName + R"(","password":")" + adminPassword + R"("})");
    ASSERT_EQ(login.status(), 200) << login;
    adminToken = login.text({"data", "token"});
    ASSERT_EQ(adminToken.size(), 36u) << login;
    cleanup.tokens.push_back(adminToken);
    EXPECT_EQ(login.text({"data", "user", "id"}), adminId);
    EXPECT_EQ(login.text({"data", "user", "token"}), adminToken);
  }

  // ---- 2. the student's account and the admission data ----
  std::string studentId;
  {
    SCOPED_TRACE("administration");
    const auto created =
        client.send("POST", "/api/sys-users", adminToken,
                    record::ToJson(JsonValue(JsonObject{{"username", studentName},
                                                        {"realname", "旅程学生"},
                                                        {"phone", phone},
                                                        {"password", studentPassword},
                                                        {"status", 2}})));
    ASSERT_EQ(created.status(), 200) << created;
    studentId = created.text({"data", "id"});
    ASSERT_EQ(studentId.size(), 36u) << created;
    cleanup.accountIds.push_back(studentId);
    EXPECT_EQ(created.text({"data", "phone"}), phone);
    EXPECT_EQ(created.number({"data", "status"}), 1) << "a new account is always active";
    EXPECT_EQ(created.at({"data", "password"}), nullptr) << "the answer shows a secret";
    EXPECT_EQ(created.at({"data", "salt"}), nullptr) << "the answer shows a secret";

    JsonArray plans;
    JsonArray history;
    for (const auto& p : Plans()) {
      const std::string majorName = "专业" + p.majorCode;
      plans.emplace_back(JsonObject{{"schoolCode", schoolCode},
                                    {"schoolName", "旅程学院"},
                                    {"majorCode", p.majorCode},
                                    {"majorName", majorName},
                                    {"majorType", category},
                                    {"category", "文科"},
                                    {"batch", "本科"},
                                    {"planNum", 4},
                                    {"state", "1"},
                                    {"rulesEnrollProbability", "文过专排"},
                                    {"privateRulesEnrollProbability", "文过专排"},
                                    {"culturalScoreLimitation", p.culturalMinimum}});
      for (const auto& [year, admission] :
           {std::pair{"2025", p.admission2025}, std::pair{"2024", p.admission2024}}) {
        history.emplace_back(JsonObject{{"schoolCode", schoolCode},
                                        {"schoolName", "旅程学院"},
                                        {"majorCode", p.majorCode},
                                        {"majorName", majorName},
                                        {"majorType", category},
                                        {"category", "文科"},
                                        {"batch", "本科"},
                                        {"year", year},
                                        {"enrollmentCode", "E" + std::string(year)},
                                        {"rulesEnrollProbability", "文过专排"},
                                        {"probabilityOperator", "文*0+专*1"},
                                        {"admissionLine", admission},
                                        {"controlLine", 200}});
      }
    }
    const auto majors = client.send("POST", "/api/zq-school-majors/batch", adminToken,
                                    record::ToJson(JsonValue(std::move(plans))));
    ASSERT_EQ(majors.status(), 200) << majors;
    const auto enrolls = client.send("POST", "/api/zq-history-enrolls/batch", adminToken,
                                     record::ToJson(JsonValue(std::move(history))));
    ASSERT_EQ(enrolls.status(), 200) << enrolls;

    // The 2026 control lines have no endpoint: they come from the provincial data load.
    modules::admissions::ZqHistoryScoreControlLine line;
    line.ID = common::NewUUID();
    line.Year = "2026";
    line.ProfessionalCategory = category;
    line.Category = "文科";
    line.Batch = "本科";
    line.CulturalScore = 430;
    line.SpecialScore = 200;
    const auto inserted = db::Insert(*database, line.TableName(), line);
    ASSERT_TRUE(inserted.ok()) << inserted.error().message;
  }

  // ---- 3. the student logs in ----
  std::string token;
  {
    SCOPED_TRACE("student login");
    const auto login =
        client.send("POST", "/api/user/auth/login", {},
                    R"({"username":")" + phone + R"(","password":")" + studentPassword + R"("})");
    ASSERT_EQ(login.status(), 200) << login;
    token = login.text({"data", "token"});
    ASSERT_EQ(token.size(), 36u) << login;
    cleanup.tokens.push_back(token);

    const auto info = client.send("GET", "/api/user/auth/info", token);
    ASSERT_EQ(info.status(), 200) << info;
    EXPECT_EQ(info.text({"data", "id"}), studentId);
    EXPECT_EQ(info.text({"data", "username"}), studentName);
    EXPECT_EQ(info.text({"data", "realname"}), "旅程学生");
    EXPECT_EQ(info.text({"data", "phone"}), phone);
    EXPECT_EQ(info.text({"data", "token"}), token);

    // A student is no administrator, whatever routes the app knows of.
    for (const std::string target : {"/api/sys-users", "/api/zq-school-majors"}) {
      const auto refused = client.send("GET", target, token);
      EXPECT_EQ(refused.status(), 403) << target << ": " << refused;
      EXPECT_EQ(refused.http.body, ErrorBody(403, "无权限")) << target;
    }
  }

  // ---- 4. score and recommendations ----
  {
    SCOPED_TRACE("score and recommendations");
    const auto saved = client.send(
        "POST", "/api/user/score/save-score", token,
        R"({"CognitioPolyclinic":"文科","SubjectList":["历史","政治","地理"],)"
        R"("ProfessionalCategory":")" +
            category +
            R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
            R"("ProfessionalScore":228,"CulturalScore":480,"EnglishScore":100,)"
            R"("ChineseScore":100,"Province":"北京"})");
    ASSERT_EQ(saved.status(), 200) << saved;
    const std::string scoreId = saved.text({"data", "id"});
    ASSERT_FALSE(scoreId.empty()) << saved;
    EXPECT_EQ(saved.text({"data", "calculationTableName"}), kCalculationTable);

    const auto active = client.send("GET", "/api/user/score/", token);
    ASSERT_EQ(active.status(), 200) << active;
    EXPECT_EQ(active.text({"data", "id"}), scoreId);
    EXPECT_EQ(active.text({"data", "professionalCategory"}), category);
    EXPECT_EQ(active.text({"data", "cognitioPolyclinic"}), "文科");
    EXPECT_EQ(active.number({"data", "culturalScore"}), 480);
    EXPECT_EQ(active.number({"data", "professionalScore"}), 228);
    EXPECT_EQ(active.text({"data", "state"}), "1");

    const auto all = client.send("GET", "/api/user/major/list?page=1&size=10", token);
    ASSERT_EQ(all.status(), 200) << all;
    EXPECT_EQ(all.number({"data", "total"}), 5);
    EXPECT_EQ(all.number({"data", "list", "total"}), 5);
    EXPECT_EQ(all.number({"data", "page"}), 1);
    EXPECT_EQ(all.number({"data", "size"}), 10);
    for (const auto& [key, count] : std::vector<std::pair<std::string, double>>{
             {"hard", 2}, {"risky", 1}, {"stable", 1}, {"safe", 1}}) {
      EXPECT_EQ(all.number({"data", "list", "probCount", key}), count) << key;
    }
    const auto* items = all.at({"data", "list", "items"});
    ASSERT_TRUE(items != nullptr && items->isArray()) << all;
    std::map<std::string, double> probabilities;
    for (const auto& row : items->asArray()) {
      const auto* code = row.find("majorCode");
      const auto* probability = row.find("enrollProbability");
      ASSERT_TRUE(code != nullptr && code->isString() && probability != nullptr &&
                  probability->isNumber())
          << record::ToJson(row);
      probabilities[code->asString()] = probability->asDouble();
    }
    std::map<std::string, double> expected;
    for (const auto& p : Plans()) expected[p.majorCode] = p.probability;
    EXPECT_EQ(probabilities, expected);

    // The band narrows the page only; total and counts stay those of the whole score.
    const auto reach =
        client.send("GET", "/api/user/major/list?probability=" + PercentEncoded("可冲击"), token);
    ASSERT_EQ(reach.status(), 200) << reach;
    EXPECT_EQ(reach.number({"data", "total"}), 5);
    EXPECT_EQ(reach.number({"data", "list", "total"}), 5);
    EXPECT_EQ(reach.number({"data", "list", "probCount", "hard"}), 2);
    const auto* reachItems = reach.at({"data", "list", "items"});
    ASSERT_TRUE(reachItems != nullptr && reachItems->isArray()) << reach;
    ASSERT_EQ(reachItems->asArray().size(), 1u) << reach;
    Reply row;
    row.body = reachItems->asArray().front();
    EXPECT_EQ(row.text({"majorCode"}), "J-REACH");
    EXPECT_EQ(row.text({"schoolCode"}), schoolCode);
    EXPECT_EQ(row.number({"enrollProbability"}), 60);
    EXPECT_EQ(row.number({"studentScore"}), 228);
    EXPECT_EQ(row.text({"batch"}), "本科");
    EXPECT_EQ(row.number({"historyMajorEnrollMap", "2025", "admissionLine"}), 240);
    EXPECT_EQ(row.number({"historyMajorEnrollMap", "2024", "admissionLine"}), 230);
    EXPECT_EQ(row.number({"historyMajorEnrollMap", "2024", "controlLine"}), 200);
    EXPECT_EQ(row.text({"historyMajorEnrollMap", "2025", "probabilityOperator"}), "文*0+专*1");
  }

  // ---- 5. the guards, over the wire ----
  {
    SCOPED_TRACE("guards");
    const HeaderList origin = {{"Origin", kOrigin}};

    // A browser's preflight carries no signature and no token; it is answered before the guards.
    const auto preflight =
        client.send("OPTIONS", "/api/user/score/save-score", {}, {}, Signing::Unsigned,
                    {{"Origin", kOrigin},
                     {"Access-Control-Request-Method", "POST"},
                     {"Access-Control-Request-Headers", "authorization,content-type,x-app-sign"}});
    EXPECT_EQ(preflight.status(), 204) << preflight;
    EXPECT_EQ(preflight.http.body, "");
    ExpectCorsHeaders(preflight);

    // The token is good, so each refusal comes from the signature guard alone; it still carries
    // the CORS headers, or the browser would hide the answer from the app.
    const struct {
      Signing signing;
      std::string message;
    } forged[] = {
        {Signing::Unsigned, "非法请求"},
        {Signing::WrongSecret, "签名错误"},
        {Signing::UpperCase, "签名错误"},
        {Signing::Expired, "请求已过期"},
    };
    for (const auto& c : forged) {
      const auto refused = client.send("GET", "/api/user/auth/info", token, {}, c.signing, origin);
      EXPECT_EQ(refused.status(), 403) << c.message << ": " << refused;
      EXPECT_EQ(refused.http.body, ErrorBody(403, c.message));
      ExpectCorsHeaders(refused);
    }

    // Two requests a minute on the limited path. A request the signature guard refuses is not
    // counted; one the limiter refuses is. The requests are spaced so that each has its own
    // millisecond in the counter.
    const auto notSigned = client.send("GET", limitedPath, token, {}, Signing::Unsigned);
    EXPECT_EQ(notSigned.status(), 403) << notSigned;
    for (int i = 0; i < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      const auto allowed = client.send("GET", limitedPath, token);
      EXPECT_EQ(allowed.status(), 404) << "request " << i + 1 << ": " << allowed;
      EXPECT_EQ(allowed.message(), "记录不存在");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    const auto limited = client.send("GET", limitedPath, token, {}, Signing::Valid, origin);
    EXPECT_EQ(limited.status(), 429) << limited;
    EXPECT_EQ(limited.http.body, R"({"code":429,"data":null,"message":"操作过快，请稍后再试"})");
    ExpectCorsHeaders(limited);
    const auto counted =
        redis->command({"ZCARD", "ratelimit:" + std::string(kClientIp) + ":/api/user/score/:id"});
    ASSERT_TRUE(counted.ok()) << counted.error().message;
    EXPECT_EQ(counted->integer, 3)
        << "the three signed requests, the refused one included, under the client address and "
           "the route they matched";
  }

  // ---- 6. the sessions end ----
  {
    SCOPED_TRACE("logout");
    const auto out = client.send("POST", "/api/user/auth/logout", token);
    EXPECT_EQ(out.status(), 200) << out;
    const auto after = client.send("GET", "/api/user/auth/info", token);
    EXPECT_EQ(after.status(), 401) << after;
    EXPECT_EQ(after.http.body, ErrorBody(401, "登录已失效，请重新登录"));

    // The administrator retires the account: its phone no longer logs in.
    const auto removed = client.send("DELETE", "/api/sys-users/" + studentId, adminToken);
    EXPECT_EQ(removed.status(), 200) << removed;
    const auto again =
        client.send("POST", "/api/user/auth/login", {},
                    R"({"username":")" + phone + R"(","password":")" + studentPassword + R"("})");
    EXPECT_EQ(again.status(), 400) << again;
    EXPECT_EQ(again.message(), "用户不存在");

    const auto adminOut = client.send("POST", "/api/sys/auth/logout", adminToken);
    EXPECT_EQ(adminOut.status(), 200) << adminOut;
    const auto adminAfter = client.send("GET", "/api/sys-users", adminToken);
    EXPECT_EQ(adminAfter.status(), 401) << adminAfter;
    EXPECT_EQ(adminAfter.http.body, ErrorBody(401, "登录已失效，请重新登录"));
  }
}

}  // namespace
