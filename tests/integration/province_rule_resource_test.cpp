// The administrators' resource over the province rules, over HTTP (in process) against the
// real test MariaDB: its routes, the one check every write runs, one rule per province, year
// and category, and a database without the table answering 503 without ever naming it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/resource_controllers.hpp"
#include "record/json_value.hpp"
#include "support/documented_database.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

namespace zc = modules::admissions;
using record::JsonValue;

constexpr const char* kAdmin = "province-rule-admin";
constexpr const char* kMissingTable =
    "数据库缺少可选表 zq_province_rule，请先运行 artadvisor-admin schema upgrade";

struct Answer {
  int status = 0;
  JsonValue body;
  [[nodiscard]] const JsonValue& data() const { return *body.find("data"); }
  [[nodiscard]] std::string message() const {
    const auto* m = body.find("message");
    return m != nullptr && m->isString() ? m->asString() : "<no message>";
  }
  [[nodiscard]] std::string text(const char* key) const {
    const auto* v = data().find(key);
    return v == nullptr ? "<absent>" : v->isString() ? v->asString() : record::ToJson(*v);
  }
};

// The configuration as the test found it, put back however the test ends.
struct ConfigRestorer {
  config::AppConfigRecord saved = config::AppConfig();
  ~ConfigRestorer() { config::SetAppConfig(saved); }
};

// The test configuration with `kAdmin` as the one administrator.
void UseTestConfigWithAdmin() {
  config::AppConfigRecord cfg = test_support::TestConfig();
  cfg.Security.Admins = {kAdmin};
  config::SetAppConfig(cfg);
}

std::ostream& operator<<(std::ostream& out, const Answer& a) {
  return out << a.status << " " << record::ToJson(a.body);
}

// The resource on its own engine, behind a stand-in for the login guard (the caller's name in a
// header; the administrator guard is the real one).
class RuleApi {
 public:
  explicit RuleApi(db::Database& db) {
    api_ = std::make_unique<web::RouterGroup>(engine_.group("/api", {[](web::Context& c) {
                                                              common::LoginUser user;
                                                              user.Username = kAdmin;
                                                              user.ID = "id-admin";
                                                              c.set("loginUser", user);
                                                              c.next();
                                                            }}));
    controller_ = zc::NewResourceController<zc::ZqProvinceRuleController>(db);
    controller_->RegisterRoutes(*api_);
  }

  Answer call(const std::string& method, const std::string& target, std::string body = "") {
    web::Request req{method, "/api/zq-province-rules" + target, {}, std::move(body), "127.0.0.1"};
    if (!req.body.empty()) req.headers.emplace_back("Content-Type", "application/json");
    const web::Response resp = engine_.serve(std::move(req));
    auto parsed = record::ParseJson(resp.body);
    EXPECT_TRUE(parsed.ok()) << method << " " << target << ": " << resp.body;
    return {resp.status == 0 ? 200 : resp.status, parsed.ok() ? *parsed : JsonValue()};
  }

 private:
  web::Engine engine_;
  std::unique_ptr<web::RouterGroup> api_;
  std::unique_ptr<zc::ZqProvinceRuleController> controller_;
};

class ProvinceRuleResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestConfigWithAdmin();
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    db_ = std::move(opened).value();
    if (!zc::ProvinceRuleMapper::Available(*db_))
      GTEST_SKIP() << "the test database has no zq_province_rule (documented tables only)";
    province_ = "规则测试省" + common::NewUUID().substr(0, 8);
    api_ = std::make_unique<RuleApi>(*db_);
  }
  void TearDown() override {
    if (db_ && !province_.empty())
      (void)db_->exec("DELETE FROM zq_province_rule WHERE province = ?", {province_});
  }

  // A rule of this test's province that every check accepts, with `extra` members after it
  // (a later key wins when read).
  std::string Rule(const std::string& majorType, const std::string& extra = "") const {
    return R"({"province":")" + province_ + R"(","year":"2099","majorType":")" + majorType +
           R"(","trackSystem":"3+1+2","cultureWeight":0.5,"professionalWeight":0.5,)"
           R"("professionalFull":300,"roundDigits":2,"tieBreak":"文化,专业,语文,外语",)"
           R"("formUnit":"院校专业组","maxEntries":40,"formRule":"平行")" +
           (extra.empty() ? "" : "," + extra) + "}";
  }

  std::int64_t Stored() const {
    auto rs = db_->query("SELECT COUNT(*) FROM zq_province_rule WHERE province = ?", {province_});
    EXPECT_TRUE(rs.ok());
    return rs.ok() ? std::stoll(rs->rows.at(0).at(0).value_or("-1")) : -1;
  }

  ConfigRestorer config_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<RuleApi> api_;
  std::string province_;
};

TEST_F(ProvinceRuleResourceTest, EveryRouteWorksOnTheTable) {
  // Insert defaults fill the full marks and the scale the body leaves out.
  const Answer created = api_->call("POST", "", Rule("美术与设计类"));
  ASSERT_EQ(created.status, 200) << created;
  const std::string id = created.text("id");
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(created.text("cultureFull"), "750");
  EXPECT_EQ(created.text("scaleTo"), "750");

  const Answer one = api_->call("GET", "/" + id);
  ASSERT_EQ(one.status, 200) << one;
  EXPECT_EQ(one.text("province"), province_);
  EXPECT_EQ(one.text("trackSystem"), "3+1+2");
  EXPECT_EQ(one.text("cultureWeight"), "0.5");
  EXPECT_EQ(one.text("tieBreak"), "文化,专业,语文,外语");
  EXPECT_EQ(api_->call("GET", "/no-such-rule").status, 404);

  const Answer page = api_->call("GET", "?page=1&size=1000");
  ASSERT_EQ(page.status, 200) << page;
  bool listed = false;
  for (const auto& row : page.data().find("list")->asArray())
    listed = listed || row.find("id")->asString() == id;
  EXPECT_TRUE(listed) << page;

  // The whole rule replaced, then one member changed; the check passes for the rule as stored.
  const Answer replaced = api_->call(
      "PUT", "/" + id,
      Rule("美术与设计类", R"("cultureFull":750,"scaleTo":100,"roundDigits":0,"formUnit":"")"));
  ASSERT_EQ(replaced.status, 200) << replaced;
  const Answer patched = api_->call("PATCH", "/" + id, R"({"round_digits":3,"form_rule":"顺序"})");
  ASSERT_EQ(patched.status, 200) << patched;
  const Answer after = api_->call("GET", "/" + id);
  EXPECT_EQ(after.text("scaleTo"), "100");
  EXPECT_EQ(after.text("roundDigits"), "3");
  EXPECT_EQ(after.text("formRule"), "顺序");
  EXPECT_EQ(after.text("formUnit"), "");
  // A PATCH of an unknown id changes nothing and succeeds, as on every resource.
  EXPECT_EQ(api_->call("PATCH", "/no-such-rule", R"({"round_digits":9})").status, 200);

  const Answer batch =
      api_->call("POST", "/batch", "[" + Rule("音乐类") + "," + Rule("舞蹈类") + "]");
  ASSERT_EQ(batch.status, 200) << batch;
  EXPECT_EQ(Stored(), 3);
  auto ids = db_->query("SELECT id FROM zq_province_rule WHERE province = ? AND major_type <> ?",
                        {province_, "美术与设计类"});
  ASSERT_TRUE(ids.ok());
  ASSERT_EQ(ids->rows.size(), 2u);
  const Answer removed = api_->call(
      "DELETE", "/batch", R"([")" + *ids->rows[0][0] + R"(",")" + *ids->rows[1][0] + R"("])");
  ASSERT_EQ(removed.status, 200) << removed;
  ASSERT_EQ(api_->call("DELETE", "/" + id).status, 200);
  EXPECT_EQ(Stored(), 0);
}

// One check for every write: each case is refused with its message on create, and nothing is
// stored.
TEST_F(ProvinceRuleResourceTest, CreateRefusesWhatTheCheckRefuses) {
  const struct {
    std::string extra;
    std::string message;
  } cases[] = {
      {R"("province":"")", "province不能为空"},
      {R"("province":" 北京")", "province不能以空格开头或结尾"},
      {R"("year":"26")", "year必须是四位数字的年份，如 2026"},
      {R"("year":"")", "year必须是四位数字的年份，如 2026"},
      {R"("majorType":"")", "majorType不能为空"},
      {R"("trackSystem":"")", "trackSystem必须是文理、3+1+2或3+3"},
      {R"("trackSystem":"3+2+1")", "trackSystem必须是文理、3+1+2或3+3"},
      {R"("formUnit":"院校")", "formUnit必须是院校专业组、专业+院校或院校+专业(为空: 专业+院校)"},
      {R"("formRule":"平行志愿")", "formRule必须是平行或顺序(为空: 平行)"},
      {R"("cultureWeight":-0.5)", "cultureWeight不能为负数"},
      {R"("professionalWeight":-1)", "professionalWeight不能为负数"},
      {R"("professionalFull":0)", "professionalFull必须大于0(professionalWeight大于0时)"},
      {R"("cultureFull":-750)", "cultureFull不能为负数"},
      {R"("scaleTo":-1)", "scaleTo必须大于0"},
      {R"("roundDigits":5)", "roundDigits必须在0-4之间"},
      {R"("roundDigits":-1)", "roundDigits必须在0-4之间"},
      {R"("maxEntries":-1)", "maxEntries不能为负数"},
      {R"("tieBreak":"文化,,专业")", "tieBreak必须是以英文逗号分隔的名称，如 文化,专业,语文,外语"},
      {R"("tieBreak":"文化，专业")", "tieBreak必须是以英文逗号分隔的名称，如 文化,专业,语文,外语"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const Answer a = api_->call("POST", "", Rule("美术与设计类", c.extra));
    EXPECT_EQ(a.status, 400) << a;
    EXPECT_EQ(a.message(), "校验失败: " + c.message);
  }
  EXPECT_EQ(Stored(), 0);

  // What the check accepts at its edges: no weight needs no full mark, empty optional texts.
  for (const std::string extra :
       {R"("professionalWeight":0,"professionalFull":0,"majorType":"类一")",
        R"("formUnit":"","formRule":"","tieBreak":"","majorType":"类二")",
        R"("roundDigits":4,"maxEntries":0,"trackSystem":"文理","majorType":"类三")",
        R"("roundDigits":0,"trackSystem":"3+3","formUnit":"院校+专业","majorType":"类四")"}) {
    const Answer a = api_->call("POST", "", Rule("", extra));
    EXPECT_EQ(a.status, 200) << extra << ": " << a;
  }
  EXPECT_EQ(Stored(), 4);
}

// Replace, PATCH and batch create run the same check; every write keeps one rule per province,
// year and category. A refused write changes nothing.
TEST_F(ProvinceRuleResourceTest, EveryWriteRunsTheCheckAndKeepsOneRulePerKey) {
  const Answer art = api_->call("POST", "", Rule("美术与设计类"));
  ASSERT_EQ(art.status, 200) << art;
  const Answer music = api_->call("POST", "", Rule("音乐类"));
  ASSERT_EQ(music.status, 200) << music;
  const std::string artID = art.text("id");
  const std::string musicID = music.text("id");
  const std::string duplicate = "校验失败: " + province_ +
                                " 2099 美术与设计类 的省份规则已存在(每个省份、年份、专业类别一条)";

  const struct {
    std::string method, target, body, message;
  } refused[] = {
      {"POST", "", Rule("美术与设计类"), duplicate},
      {"PUT", "/" + artID, Rule("美术与设计类", R"("scaleTo":0)"), "校验失败: scaleTo必须大于0"},
      {"PUT", "/" + musicID, Rule("美术与设计类"), duplicate},
      {"PUT", "/new-id-" + province_, Rule("美术与设计类"), duplicate},
      {"PATCH", "/" + artID, R"({"track_system":"新高考"})",
       "校验失败: trackSystem必须是文理、3+1+2或3+3"},
      {"PATCH", "/" + artID, R"({"professional_full":null})",
       "校验失败: professionalFull必须大于0(professionalWeight大于0时)"},
      {"PATCH", "/" + musicID, R"({"MAJOR_TYPE":"美术与设计类"})", duplicate},
      {"PATCH", "/" + artID, R"({"round_digits":"two"})", "参数错误: round_digits的值类型不符"},
      {"PATCH", "/" + artID, R"({"nosuchcolumn":1})", "参数错误: 未知字段 nosuchcolumn"},
      {"POST", "/batch", "[" + Rule("舞蹈类") + "," + Rule("书法类", R"("roundDigits":7)") + "]",
       "校验失败: 第2条: roundDigits必须在0-4之间"},
      {"POST", "/batch", "[" + Rule("舞蹈类") + "," + Rule("舞蹈类") + "]",
       "校验失败: 第2条: " + province_ +
           " 2099 舞蹈类 的省份规则已存在(每个省份、年份、专业类别一条)"},
      {"POST", "/batch", "[" + Rule("舞蹈类") + "," + Rule("音乐类") + "]",
       "校验失败: 第2条: " + province_ +
           " 2099 音乐类 的省份规则已存在(每个省份、年份、专业类别一条)"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.method + " " + r.target + " " + r.body);
    const Answer a = api_->call(r.method, r.target, r.body);
    EXPECT_EQ(a.status, 400) << a;
    EXPECT_EQ(a.message(), r.message);
  }
  EXPECT_EQ(Stored(), 2);
  const Answer unchanged = api_->call("GET", "/" + artID);
  EXPECT_EQ(unchanged.text("trackSystem"), "3+1+2");
  EXPECT_EQ(unchanged.text("roundDigits"), "2");
  EXPECT_EQ(api_->call("GET", "/" + musicID).text("majorType"), "音乐类");

  // A rule may be rewritten under its own key, and moved to a key no other rule has.
  EXPECT_EQ(api_->call("PUT", "/" + artID, Rule("美术与设计类", R"("roundDigits":1)")).status, 200);
  EXPECT_EQ(api_->call("PATCH", "/" + musicID, R"({"major_type":"表演类"})").status, 200);
  EXPECT_EQ(api_->call("POST", "", Rule("音乐类")).status, 200);
  EXPECT_EQ(Stored(), 3);
}

// Without the table (a database of the documented tables only) every route answers 503 with
// the way out, and no statement names the table.
TEST(ProvinceRuleResourceWithoutTable, EveryRouteAnswers503AndNoStatementNamesTheTable) {
  const ConfigRestorer restorer;
  UseTestConfigWithAdmin();
  test_support::DocumentedDatabase documented("no_rule_api");
  ASSERT_TRUE(documented.Create().ok());
  std::mutex mu;
  std::vector<std::string> statements;
  auto opened = documented.Open([&](const db::StatementRecord& r) {
    std::lock_guard lock(mu);
    statements.push_back(r.sql);
  });
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  auto db = std::move(opened).value();
  ASSERT_FALSE(zc::ProvinceRuleMapper::Available(*db));
  {
    RuleApi api(*db);
    const std::string body =
        R"({"province":"北京","year":"2026","majorType":"美术类","trackSystem":"文理"})";
    const struct {
      std::string method, target, body;
    } routes[] = {{"GET", "", ""},
                  {"GET", "/any", ""},
                  {"POST", "", body},
                  {"PUT", "/any", body},
                  {"PATCH", "/any", R"({"year":"2027"})"},
                  {"DELETE", "/any", ""},
                  {"POST", "/batch", "[" + body + "]"},
                  {"DELETE", "/batch", R"(["any"])"}};
    for (const auto& r : routes) {
      SCOPED_TRACE(r.method + " " + r.target);
      const Answer a = api.call(r.method, r.target, r.body);
      EXPECT_EQ(a.status, 503) << a;
      EXPECT_EQ(a.message(), kMissingTable);
    }
  }
  // The log sees what runs on the pool: a statement of the test's own shows it does.
  ASSERT_TRUE(db->query("SELECT COUNT(*) FROM zq_school_major").ok());
  std::lock_guard lock(mu);
  EXPECT_FALSE(statements.empty());
  for (const auto& sql : statements)
    EXPECT_EQ(sql.find("zq_province_rule"), std::string::npos) << sql;
}

}  // namespace
