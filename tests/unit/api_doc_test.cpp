// The API description built from the full route table (the eleven controllers on "/api"):
// every operation with its tag, summary, parameters, body and data model; the "Bearer" scheme on
// all but the two logins; every model reference resolving. Registration touches neither MariaDB
// nor Redis, so no services are needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cache/redis.hpp"
#include "common/column_lengths.hpp"
#include "db/database.hpp"
#include "docs/models.hpp"
#include "docs/swagger.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/admissions/zq_volunteer.hpp"
#include "modules/admissions/zq_volunteer_record.hpp"
#include "modules/scores/save_score_request.hpp"
#include "record/json_value.hpp"
#include "routes.hpp"
#include "web/engine.hpp"

namespace {

using record::JsonValue;

// One documented operation. Schemas are written short: a model name, "[]" before an array's
// items, a plain type ("object", "string"); an empty body means none. Query parameters are
// "name=default" joined by spaces.
struct Op {
  // Lower case, as the document spells it. Method and path together form the lookup key, for
  // example "get /sys-users/{id}".
  std::string method;
  // Relative to "/api", with parameters written as {name}.
  std::string path;
  std::string tag;
  std::string summary;
  std::string query;
  std::string body;
  // Short form of the "data" member in the 200 answer. "file" marks a download, which has no
  // envelope, and "object" an answer whose data must be marked nullable.
  std::string data;
};

// One resource with the usual record operations, which ExpectedOperations() expands into five
// rows, or into eight when full is set. base is the list path, and base + "/{id}" the path of a
// single record.
struct Resource {
  std::string base;
  std::string tag;
  // The bare name: "ZqVolunteer" turns into "entity.ZqVolunteer" for the record and
  // "controller.ZqVolunteerItems" for its list.
  std::string record;
  // Adds patch, batch create and batch delete, and makes the list model end in "Page" instead of
  // "Items". summaries must then hold seven texts, because indexes 5 and 6 are read without a
  // check.
  bool full;
  // list, single, create, update, delete, batch create, batch delete
  std::vector<std::string> summaries;
};

const char* const kPaging = "page=1 size=10";

// Builds the expected table by hand, independent of the route registration it is compared with. It
// has 11 rows for logins and accounts, the rows expanded from seven resources, and 26 user rows.
// Four full resources give 4 * 8 = 32 and the three others 3 * 5 = 15, so the total is 11 + 32 +
// 15 + 26 = 84. A new route needs a row here and a new total in the first test.
std::vector<Op> ExpectedOperations() {
  std::vector<Op> ops = {
      {"post", "/sys/auth/login", "认证", "Sys用户登录", "", "controller.LoginRequest",
       "controller.LoginResponse"},
      {"post", "/sys/auth/logout", "认证", "Sys用户登出", "", "", "object"},
      {"get", "/sys/auth/info", "认证", "Sys获取当前登录用户信息", "", "", "entity.LoginUser"},
      {"get", "/sys-users", "用户管理", "获取用户列表", "page=1 size=10 keyword=", "",
       "controller.SysUserPage"},
      {"get", "/sys-users/{id}", "用户管理", "获取单个用户", "", "", "entity.SysUser"},
      {"post", "/sys-users", "用户管理", "创建用户", "", "controller.CreateSysUserRequest",
       "entity.SysUser"},
      {"put", "/sys-users/{id}", "用户管理", "更新用户", "", "controller.ReplaceSysUserRequest",
       "entity.SysUser"},
      {"patch", "/sys-users/{id}", "用户管理", "动态字段更新", "", "controller.UpdateFieldsRequest",
       "object"},
      {"delete", "/sys-users/{id}", "用户管理", "删除用户", "", "", "object"},
      {"put", "/sys-users/{id}/password", "用户管理", "修改密码", "",
       "controller.UpdatePasswordRequest", "object"},
      {"put", "/sys-users/{id}/reset-password", "用户管理",
       "重置密码(管理员设置新密码，无需原密码；该账号的所有会话随之结束)", "",
       "controller.ResetPasswordRequest", "object"},
  };
  const std::vector<Resource> resources = {
      {"/zq-school-majors",
       "院校专业",
       "ZqSchoolMajor",
       true,
       {"获取院校专业列表", "获取单个院校专业", "创建院校专业", "更新院校专业", "删除院校专业",
        "批量创建院校专业", "批量删除院校专业"}},
      {"/zq-history-enrolls",
       "历年招生",
       "ZqHistoryMajorEnroll",
       true,
       {"获取历年招生列表", "获取单个历年招生记录", "创建历年招生记录", "更新历年招生记录",
        "删除历年招生记录", "批量创建历年招生记录", "批量删除历年招生记录"}},
      {"/zq-calculation-majors",
       "计算专业",
       "ZqCalculationMajor",
       true,
       {"获取计算专业列表", "获取单个计算专业", "创建计算专业", "更新计算专业", "删除计算专业",
        "批量创建计算专业", "批量删除计算专业"}},
      {"/zq-user-scores",
       "用户分数",
       "ZqUserScore",
       false,
       {"获取用户分数列表", "获取单个用户分数", "创建用户分数", "更新用户分数", "删除用户分数"}},
      {"/zq-volunteers",
       "志愿",
       "ZqVolunteer",
       false,
       {"获取志愿列表", "获取单个志愿", "创建志愿", "更新志愿", "删除志愿"}},
      {"/zq-volunteer-records",
       "志愿明细",
       "ZqVolunteerRecord",
       false,
       {"获取志愿明细列表", "获取单个志愿明细", "创建志愿明细", "更新志愿明细", "删除志愿明细"}},
      {"/zq-province-rules",
       "省份规则",
       "ZqProvinceRule",
       true,
       {"获取省份规则列表", "获取单个省份规则", "创建省份规则", "更新省份规则", "删除省份规则",
        "批量创建省份规则", "批量删除省份规则"}},
  };
  // For "/zq-volunteers" this yields list and create on the base path, and read, replace and
  // delete on "/zq-volunteers/{id}". The row order does not matter, since the test looks rows up
  // by method and path.
  for (const auto& r : resources) {
    const std::string rec = "entity." + r.record;
    const std::string one = r.base + "/{id}";
    const auto& s = r.summaries;
    const std::string list = "controller." + r.record + (r.full ? "Page" : "Items");
    ops.push_back({"get", r.base, r.tag, s[0], kPaging, "", list});
    ops.push_back({"get", one, r.tag, s[1], "", "", rec});
    ops.push_back({"post", r.base, r.tag, s[2], "", rec, rec});
    ops.push_back({"put", one, r.tag, s[3], "", rec, rec});
    ops.push_back({"delete", one, r.tag, s[4], "", "", "object"});
    if (r.full) {
      // The patch summary is the same for each full resource, so it is written here and has no
      // place in summaries.
      ops.push_back({"patch", one, r.tag, "动态字段更新", "", "object", "object"});
      ops.push_back({"post", r.base + "/batch", r.tag, s[5], "", "[]" + rec, "object"});
      ops.push_back({"delete", r.base + "/batch", r.tag, s[6], "", "[]string", "object"});
    }
  }
  const std::vector<Op> user = {
      {"get", "/user/score/", "用户分数", "获取当前激活成绩", "", "", "vo.UserScoreVO"},
      {"get", "/user/score/{id}", "用户分数", "根据ID获取成绩记录", "", "", "vo.UserScoreVO"},
      {"get", "/user/score/list", "用户分数", "获取我的成绩列表", kPaging, "", "vo.UserScoreList"},
      {"post", "/user/score/save-score", "用户分数", "保存用户成绩", "", "dto.SaveScoreRequest",
       "vo.UserScoreVO"},
      {"post", "/user/auth/login", "认证", "用户登录", "", "controller.UserLoginRequest",
       "controller.LoginResponse"},
      {"post", "/user/auth/logout", "认证", "用户登出", "", "", "object"},
      {"get", "/user/auth/info", "认证", "获取当前登录用户信息", "", "", "entity.LoginUser"},
      {"get", "/user/major/list", "用户专业", "获取推荐专业列表",
       "page=1 size=10 keyword= batch= probability= province= schoolNature= institutionType= "
       "majorTypeChild= sort= order=",
       "", "controller.UserMajorPage"},
      {"get", "/user/major/filters", "用户专业", "获取推荐专业筛选项", "", "",
       "dto.MajorFilterOptions"},
      {"get", "/user/major/explain", "用户专业", "解释推荐专业的录取概率",
       "schoolCode= majorCode= enrollmentCode=", "", "dto.MajorExplanationDTO"},
      {"get", "/user/major/eligibility", "用户专业", "查询当前成绩的选科是否满足专业的选科要求",
       "schoolCode= majorCode= enrollmentCode=", "", "dto.MajorEligibilityDTO"},
      {"post", "/user/score/simulate", "用户分数", "试算成绩（不保存）",
       "size=20 keyword= batch= probability= province= schoolNature= institutionType= "
       "majorTypeChild= sort= order=",
       "dto.SaveScoreRequest", "controller.SimulatedMajorList"},
      {"get", "/user/major/export", "用户专业", "导出推荐专业列表",
       "format=csv keyword= batch= probability= province= schoolNature= institutionType= "
       "majorTypeChild= sort= order=",
       "", "file"},
      {"put", "/user/score/{id}/activate", "用户分数", "激活历史成绩", "", "", "vo.UserScoreVO"},
      {"delete", "/user/score/{id}", "用户分数", "删除历史成绩", "", "", "object"},
      {"get", "/user/provinces", "用户分数", "获取有数据的考试省份", "", "", "vo.ProvinceList"},
      {"get", "/user/volunteer/list", "用户志愿", "获取我的志愿单列表（最新在前，分页）", kPaging,
       "", "controller.VolunteerSummaryVOPage"},
      {"post", "/user/volunteer", "用户志愿", "创建志愿单（手动）", "", "dto.SaveVolunteerRequest",
       "vo.VolunteerVO"},
      {"post", "/user/volunteer/generate", "用户志愿", "智能生成志愿单", "",
       "dto.GenerateVolunteerRequest", "vo.GeneratedVolunteerVO"},
      {"get", "/user/volunteer/{id}", "用户志愿", "获取志愿单及其志愿", "", "", "vo.VolunteerVO"},
      {"put", "/user/volunteer/{id}", "用户志愿", "修改志愿单（改名和/或替换志愿）", "",
       "dto.SaveVolunteerRequest", "vo.VolunteerVO"},
      {"delete", "/user/volunteer/{id}", "用户志愿", "删除志愿单及其志愿", "", "", "object"},
      {"get", "/user/volunteer/{id}/check", "用户志愿", "检查志愿单", "", "",
       "[]vo.VolunteerAdviceVO"},
      {"get", "/user/volunteer/{id}/odds", "用户志愿",
       "模拟志愿单的投档结果（每个志愿的落点概率与滑档概率）", "", "", "vo.FormOddsVO"},
      {"put", "/user/volunteer/{id}/activate", "用户志愿", "启用志愿单（原使用中的志愿单转为历史）",
       "", "", "vo.VolunteerVO"},
      {"get", "/user/volunteer/{id}/export", "用户志愿", "导出志愿单（CSV 或 XLSX 下载）",
       "format=csv", "", "file"},
  };
  ops.insert(ops.end(), user.begin(), user.end());
  return ops;
}

std::string Text(const JsonValue* v) {
  // A null pointer and a value of another type both give "<absent>". Callers can therefore pass
  // the result of find() directly, and a gap shows up as a readable mismatch instead of a crash.
  return v != nullptr && v->isString() ? v->asString() : "<absent>";
}

// The short form of a schema (see Op).
std::string Short(const JsonValue* schema) {
  // The marker equals no expected model name, so a missing schema fails the comparison.
  if (schema == nullptr) return "<absent>";
  // An example wraps its schema: {"allOf":[schema],"example":…}.
  if (const auto* all = schema->find("allOf");
      all != nullptr && all->isArray() && all->asArray().size() == 1u && schema->find("example"))
    return Short(&all->asArray()[0]);
  // "#/definitions/entity.SysUser" becomes "entity.SysUser". A reference into another place gives
  // a "<bad ref ...>" text, which matches no row of the table.
  if (const auto* ref = schema->find("$ref")) {
    const std::string target = Text(ref);
    const std::string prefix = "#/definitions/";
    return target.rfind(prefix, 0) == 0 ? target.substr(prefix.size()) : "<bad ref " + target + ">";
  }
  const std::string type = Text(schema->find("type"));
  // Recurses into the items, so an array of strings gives "[]string" and an array of references
  // "[]" followed by the model name.
  if (type == "array") return "[]" + Short(schema->find("items"));
  return type;
}

// Every "$ref" anywhere below `v`.
void CollectRefs(const JsonValue& v, std::vector<std::string>& out) {
  // Walks arrays and objects depth first and keeps duplicates. Other kinds of value end the
  // recursion.
  if (v.isArray()) {
    for (const auto& item : v.asArray()) CollectRefs(item, out);
  } else if (v.isObject()) {
    for (const auto& [key, value] : v.asObject()) {
      if (key == "$ref" && value.isString()) out.push_back(value.asString());
      CollectRefs(value, out);
    }
  }
}

// Fixture that registers the whole API and holds the parsed description. gtest creates a new
// instance for each test, so the tests share no engine or document and can run in any order.
class ApiDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Building the routes touches neither store: handles that never connect do.
    db::Options unopened;
    unopened.checkOnOpen = false;
    db_ = std::move(db::Database::Open(unopened)).value();
    redis_ = cache::Redis::Create({});
    // Routes come before the document: BuildSwaggerDoc() describes what engine_.routes() holds at
    // the moment of the call.
    auto api = engine_.group("/api");
    controllers_ = app::RegisterApi(api, *db_, *redis_);
    const std::string text = docs::BuildSwaggerDoc(docs::SwaggerInfo(), engine_.routes());
    auto parsed = record::ParseJson(text);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use paths_ and
    // definitions_ without checking them for null.
    ASSERT_TRUE(parsed.ok()) << parsed.error().message << "\n" << text.substr(0, 400);
    doc_ = std::move(parsed).value();
    // Both pointers lead into doc_, so they are taken after its final assignment. Assigning doc_
    // again would leave them dangling.
    paths_ = doc_.find("paths");
    definitions_ = doc_.find("definitions");
    ASSERT_TRUE(paths_ != nullptr && paths_->isObject());
    ASSERT_TRUE(definitions_ != nullptr && definitions_->isObject());
  }

  // Calls `visit(method, path, operation)` for every operation of the document.
  void ForEachOperation(const std::function<void(const std::string&, const std::string&,
                                                 const JsonValue&)>& visit) const {
    // Each member of a path item is taken as an operation, with its key as the method.
    for (const auto& [path, item] : paths_->asObject())
      for (const auto& [method, op] : item.asObject()) visit(method, path, op);
  }

  // Members are destroyed in reverse order, so controllers_ and engine_ go before redis_ and db_,
  // which RegisterApi() received by reference. Keep the stores declared first.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  web::Engine engine_;
  app::Controllers controllers_;
  JsonValue doc_;
  const JsonValue* paths_ = nullptr;
  const JsonValue* definitions_ = nullptr;
};

// Compares document and table in both directions. The walk over the document finds operations that
// the table lacks or describes differently, and the loop after it finds rows that the document
// lacks.
TEST_F(ApiDocTest, DescribesEveryOperationWithTagSummaryParametersAndModels) {
  const auto expected = ExpectedOperations();
  ASSERT_EQ(expected.size(), 84u);

  std::map<std::string, Op> want;
  // A repeated row overwrites the earlier one here, which leaves the map smaller than the table;
  // the next check notices that.
  for (const auto& op : expected) want[op.method + " " + op.path] = op;
  ASSERT_EQ(want.size(), expected.size()) << "the table repeats an operation";

  std::set<std::string> seen;
  // ASSERT macros return from the lambda only. A failure ends the checks of this one operation,
  // and the walk goes on with the next.
  ForEachOperation([&](const std::string& method, const std::string& path, const JsonValue& op) {
    const std::string key = method + " " + path;
    SCOPED_TRACE(key);
    seen.insert(key);
    const auto it = want.find(key);
    ASSERT_NE(it, want.end()) << "not an operation of the API";
    const Op& w = it->second;

    const auto* tags = op.find("tags");
    // Exactly one tag is required, so an operation appears in a single group of the description.
    ASSERT_TRUE(tags != nullptr && tags->isArray() && tags->asArray().size() == 1u);
    EXPECT_EQ(Text(&tags->asArray()[0]), w.tag);
    EXPECT_EQ(Text(op.find("summary")), w.summary);

    // These collect the parameters in the table's notation while the loop runs, so that each kind
    // is compared once as a whole.
    std::string query;
    std::string body;
    std::set<std::string> pathParams;
    const auto* params = op.find("parameters");
    ASSERT_TRUE(params != nullptr && params->isArray());
    for (const auto& p : params->asArray()) {
      const std::string in = Text(p.find("in"));
      const std::string name = Text(p.find("name"));
      if (in == "query") {
        const auto* def = p.find("default");
        std::string value;
        // An integer default of 1 gives "page=1", a string default of csv gives "format=csv", and
        // a parameter without a default ends at the equals sign, as in "keyword=".
        if (def != nullptr) value = def->isInt() ? std::to_string(def->asInt()) : Text(def);
        // Parts are joined in document order, so the order of the query parameters is checked as
        // well.
        query += (query.empty() ? "" : " ") + name + "=" + value;
      } else if (in == "body") {
        body = Short(p.find("schema"));
      } else if (in == "path") {
        const auto* required = p.find("required");
        // Swagger demands that a path parameter is marked as required, since the path cannot be
        // formed without it.
        EXPECT_TRUE(required != nullptr && required->isBool() && required->asBool()) << name;
        pathParams.insert(name);
      } else {
        // A parameter in any other place, such as a header, is a failure: the table has no column
        // for it.
        ADD_FAILURE() << "parameter " << name << " in " << in;
      }
    }
    EXPECT_EQ(query, w.query);
    EXPECT_EQ(body, w.body);
    // Path templates use {name}, each with its path parameter.
    EXPECT_EQ(path.find(':'), std::string::npos);
    std::set<std::string> templated;
    // Cuts out the names between braces: "/user/volunteer/{id}/export" gives the set {"id"}. The
    // search goes on behind the last opening brace, so a path with several parameters works too.
    for (auto open = path.find('{'); open != std::string::npos; open = path.find('{', open + 1))
      templated.insert(path.substr(open + 1, path.find('}', open) - open - 1));
    // Comparing sets catches both a template without a parameter and a parameter that the path
    // does not use.
    EXPECT_EQ(pathParams, templated);

    // A download answers the file; any other answer is the envelope with "data" typed.
    if (w.data == "file") {
      const auto* file = op.find("responses")->find("200");
      EXPECT_EQ(Short(file ? file->find("schema") : nullptr), "file");
      return;
    }
    const auto* schema = op.find("responses");
    // Steps down one key at a time and stays null once a key is missing, so that the assertion
    // below reports the gap.
    for (const char* k : {"200", "schema"}) schema = schema ? schema->find(k) : nullptr;
    const auto* allOf = schema ? schema->find("allOf") : nullptr;
    // The envelope is combined from two schemas: the first refers to common.Response, the second
    // types its "data" member. Short() unwraps an allOf only when it has one item, so this pair
    // has to be taken apart here.
    ASSERT_TRUE(allOf != nullptr && allOf->isArray() && allOf->asArray().size() == 2u);
    EXPECT_EQ(Short(&allOf->asArray()[0]), "common.Response");
    const auto* props = allOf->asArray()[1].find("properties");
    EXPECT_EQ(Short(props ? props->find("data") : nullptr), w.data);
    // Answers without a model of their own say their data is null.
    if (w.data == "object") {
      const auto* nullable = props->find("data")->find("x-nullable");
      EXPECT_TRUE(nullable != nullptr && nullable->isBool() && nullable->asBool());
    }
  });
  // The reverse direction: a row whose route was dropped or renamed is listed by name, where the
  // count below would only show a difference.
  for (const auto& op : expected)
    EXPECT_TRUE(seen.count(op.method + " " + op.path)) << "missing " << op.method << " " << op.path;
  EXPECT_EQ(seen.size(), 84u);
}

TEST_F(ApiDocTest, GroupsUnderTheirTagsAndGuardsAllButTheLogins) {
  std::set<std::string> tags;
  std::set<std::string> open;
  ForEachOperation([&](const std::string& method, const std::string& path, const JsonValue& op) {
    if (const auto* t = op.find("tags"); t != nullptr && t->isArray())
      for (const auto& tag : t->asArray()) tags.insert(Text(&tag));
    const auto* security = op.find("security");
    // Guarded means one security requirement that names "Bearer". A missing list, an empty one or
    // one with several entries counts as open and lands in the set compared below.
    const bool bearer = security != nullptr && security->isArray() &&
                        security->asArray().size() == 1u &&
                        security->asArray()[0].find("Bearer") != nullptr;
    if (!bearer) open.insert(method + " " + path);
  });
  // Sets are compared for equality, so a new tag fails just like a lost one. 用户分数 is used both by
  // the record operations and by the user's own score routes, which makes eleven tags in all.
  EXPECT_EQ(tags, (std::set<std::string>{"认证", "用户管理", "院校专业", "历年招生", "计算专业",
                                         "用户分数", "志愿", "志愿明细", "用户专业", "用户志愿",
                                         "省份规则"}));
  // Equality guards both sides: a further operation without the scheme fails, and so does a login
  // that starts to demand a token.
  EXPECT_EQ(open, (std::set<std::string>{"post /sys/auth/login", "post /user/auth/login"}));

  // The operations refer to the scheme by its key, so a definition under the same name "Bearer"
  // has to exist.
  const auto* bearer = doc_.find("securityDefinitions");
  bearer = bearer ? bearer->find("Bearer") : nullptr;
  ASSERT_NE(bearer, nullptr);
  EXPECT_EQ(Text(bearer->find("type")), "apiKey");
  EXPECT_EQ(Text(bearer->find("name")), "Authorization");
  EXPECT_EQ(Text(bearer->find("in")), "header");
}

TEST_F(ApiDocTest, EveryModelReferenceResolvesToADefinedObject) {
  std::vector<std::string> refs;
  CollectRefs(doc_, refs);
  // Without any reference the loop below would pass without having checked anything.
  ASSERT_FALSE(refs.empty());
  for (const auto& ref : refs) {
    const std::string prefix = "#/definitions/";
    // Fatal, because the next line cuts off the prefix by its length and needs to know that it is
    // there.
    ASSERT_EQ(ref.rfind(prefix, 0), 0u) << ref;
    EXPECT_NE(definitions_->find(ref.substr(prefix.size())), nullptr) << ref;
  }
  // The records a client works with are described member by member.
  for (const char* model :
       {"common.Response", "entity.SysUser", "controller.LoginRequest",
        "controller.UserLoginRequest", "controller.LoginResponse",
        "controller.UpdatePasswordRequest", "dto.SaveScoreRequest", "entity.ZqSchoolMajor",
        "entity.ZqHistoryMajorEnroll", "entity.ZqCalculationMajor", "entity.ZqUserScore",
        "entity.ZqVolunteer", "entity.ZqVolunteerRecord", "entity.ZqProvinceRule", "vo.UserScoreVO",
        "controller.UserMajorPage", "dto.UserMajorDTO"}) {
    SCOPED_TRACE(model);
    const auto* def = definitions_->find(model);
    ASSERT_NE(def, nullptr);
    const auto* props = def->find("properties");
    ASSERT_TRUE(props != nullptr && props->isObject());
    // A model that resolves but lists no members would tell a client nothing, so the empty object
    // is refused too.
    EXPECT_FALSE(props->asObject().empty());
  }
  // Neither the hash nor the salt of an account shows in its model.
  const auto* account = definitions_->find("entity.SysUser")->find("properties");
  EXPECT_EQ(account->find("password"), nullptr);
  EXPECT_EQ(account->find("salt"), nullptr);
}

// The list's closed value sets are enumerations, its parameters carry examples, and the
// operations of the recommended list document their error answers with the envelope.
TEST_F(ApiDocTest, ListParametersCarryEnumerationsExamplesAndErrorAnswers) {
  const auto* list = paths_->find("/user/major/list");
  ASSERT_NE(list, nullptr);
  const auto* get = list->find("get");
  ASSERT_NE(get, nullptr);
  std::map<std::string, std::vector<std::string>> enums;
  for (const auto& p : get->find("parameters")->asArray()) {
    const std::string name = Text(p.find("name"));
    // Optional filters carry none: "Try it out" would send them all and narrow the list to
    // nothing.
    if (name != "page" && name != "size") {
      EXPECT_EQ(p.find("x-example"), nullptr) << name;
    }
    // A parameter gets an entry in the map only if it has an enumeration, so the comparison below
    // also fails when some other parameter gains one.
    if (const auto* values = p.find("enum"))
      for (const auto& v : values->asArray()) enums[name].push_back(Text(&v));
  }
  // Within a list the order counts as well: "desc" has to come before "asc".
  EXPECT_EQ(enums, (std::map<std::string, std::vector<std::string>>{
                       {"probability", {"难录取", "可冲击", "较稳妥", "可保底", "无法评估"}},
                       {"sort", {"probability", "planNum", "schoolCode"}},
                       {"order", {"desc", "asc"}}}));
  // The sets differ by what an operation reads. The filters operation takes no parameters and has
  // no 400; explain and eligibility look up one major and add a 404.
  const struct {
    std::string path;
    std::vector<std::string> statuses;
  } cases[] = {
      {"/user/major/list", {"200", "400", "401", "403", "429", "500", "503"}},
      {"/user/major/filters", {"200", "401", "403", "429", "500", "503"}},
      {"/user/major/explain", {"200", "400", "401", "403", "404", "429", "500", "503"}},
      {"/user/major/eligibility", {"200", "400", "401", "403", "404", "429", "500", "503"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto& responses = *paths_->find(c.path)->find("get")->find("responses");
    std::vector<std::string> statuses;
    for (const auto& [status, answer] : responses.asObject()) {
      statuses.push_back(status);
      if (status != "200") {
        // Error answers use the plain envelope, not the two-part schema of a typed 200 answer.
        EXPECT_EQ(Short(answer.find("schema")), "common.Response");
        EXPECT_NE(Text(answer.find("description")), "<absent>");
      }
    }
    // The document's order of answers is not part of the check. All codes have three digits, so
    // sorting them as text gives numeric order.
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, c.statuses);
  }
}

// An operation that names no error answers keeps the 200 alone.
// Whatever says what a probability is (list rows, explain, form entries) is documented with its
// codes and words, and may be null.
TEST_F(ApiDocTest, ProbabilityKeysListTheirValues) {
  // The order matters, because the values of the enumeration are compared as a list.
  const std::vector<std::string> reasons = {"no_rule",
                                            "no_history",
                                            "no_main_subject_score",
                                            "fixed_value",
                                            "category_without_model",
                                            "no_control_line"};
  // One word fewer than the list's probability filter, which also offers 无法评估. The band's
  // enumeration has null in addition to these four.
  const std::vector<std::string> bands = {"难录取", "可冲击", "较稳妥", "可保底"};
  const std::vector<std::string> models = {"line", "rank"};
  for (const std::string model :
       {"dto.UserMajorDTO", "dto.MajorExplanationDTO", "vo.VolunteerEntryVO"}) {
    SCOPED_TRACE(model);
    const auto* props = definitions_->find(model)->find("properties");
    ASSERT_NE(props, nullptr);
    for (const auto& [key, expected] :
         {std::pair{"probabilityReason", reasons}, std::pair{"band", bands},
          std::pair{"probabilityModel", models}}) {
      const auto* prop = props->find(key);
      ASSERT_NE(prop, nullptr) << key;
      std::vector<std::string> values;
      bool null = false;
      for (const auto& v : prop->find("enum")->asArray()) {
        // null is taken out of the list and noted separately, so its position in the enumeration
        // is free while the order of the texts is fixed.
        if (v.isNull())
          null = true;
        else
          values.push_back(v.asString());
      }
      // Explain also answers the plans the student's subjects exclude, which no row stores.
      auto want = expected;
      // key is a const char pointer, so it is turned into a string to compare the text and not the
      // address. The extra reason goes to the end, which is where the document must list it.
      if (model == "dto.MajorExplanationDTO" && std::string(key) == "probabilityReason")
        want.push_back("subject_not_met");
      EXPECT_EQ(values, want) << key;
      // The enumeration and the x-nullable mark must agree: a member marked nullable whose
      // enumeration lacks null would rule out the null it announces.
      EXPECT_TRUE(null) << key;
      EXPECT_TRUE(prop->find("x-nullable")->asBool()) << key;
    }
    // How often the band's predictions came true: a number and its text, null when no backtest
    // is stored.
    for (const auto& [key, type] :
         {std::pair{"observedRate", "number"}, std::pair{"observedNote", "string"}}) {
      // These two carry no enumeration, so only type, null mark and description are checked. The
      // description has to contain 回测, the word for the backtest the figure comes from.
      const auto* prop = props->find(key);
      ASSERT_NE(prop, nullptr) << key;
      EXPECT_EQ(Text(prop->find("type")), type) << key;
      EXPECT_TRUE(prop->find("x-nullable") != nullptr && prop->find("x-nullable")->asBool()) << key;
      EXPECT_NE(Text(prop->find("description")).find("回测"), std::string::npos) << key;
    }
  }
}

// Explain's rank-model figures have a model of their own with an example, reached from the
// explanation's "rank".
TEST_F(ApiDocTest, TheExplanationDocumentsTheRankModelsFigures) {
  const auto* explanation = definitions_->find("dto.MajorExplanationDTO")->find("properties");
  // First the way from the explanation to the figures, then the model itself under its own name.
  ASSERT_NE(explanation->find("rank"), nullptr);
  const auto* rank = definitions_->find("dto.ExplainRankDTO");
  ASSERT_NE(rank, nullptr);
  for (const char* key : {"studentRank", "years", "meanLineRank", "sigma",
                          "sigmaFromProvinceDefault", "z", "formula"})
    EXPECT_NE(rank->find("properties")->find(key), nullptr) << key;
  const auto* example = rank->find("example");
  ASSERT_NE(example, nullptr);
  // The example shows the formula as text, compared character by character including the Greek
  // letters and the minus sign. A changed wording has to be changed here as well.
  EXPECT_EQ(Text(example->find("formula")), "概率 = Φ((往年录取线位次均值 − 考生位次) ÷ σ)");
}

// The province rules' closed value sets and the rounding's bounds are in their model; every
// operation of the resource shows the answer of a database without the table, and the writes the
// refusals of their checks.
TEST_F(ApiDocTest, ProvinceRulesDocumentTheirValuesAndTheMissingTable) {
  const auto& props = *definitions_->find("entity.ZqProvinceRule")->find("properties");
  // Reads the enumeration of one member in document order. It captures props by reference and is
  // used within this test only.
  const auto values = [&](const char* key) {
    std::vector<std::string> out;
    for (const auto& v : props.find(key)->find("enum")->asArray()) out.push_back(Text(&v));
    return out;
  };
  EXPECT_EQ(values("trackSystem"), (std::vector<std::string>{"文理", "3+1+2", "3+3"}));
  EXPECT_EQ(values("formUnit"),
            (std::vector<std::string>{"院校专业组", "专业+院校", "院校+专业", ""}));
  EXPECT_EQ(values("formRule"), (std::vector<std::string>{"平行", "顺序", ""}));
  // The bounds are read as doubles, so the check compares numbers whatever their spelling.
  EXPECT_EQ(props.find("roundDigits")->find("minimum")->asDouble(), 0);
  EXPECT_EQ(props.find("roundDigits")->find("maximum")->asDouble(), 4);

  const std::string missing =
      "数据库缺少可选表 zq_province_rule，请先运行 artadvisor-admin schema upgrade";
  int operations = 0;
  ForEachOperation([&](const std::string& method, const std::string& path, const JsonValue& op) {
    // Operations of other resources are passed over. The counter makes sure that the prefix still
    // matches something; a renamed path would otherwise leave the test without a single check.
    if (path.rfind("/zq-province-rules", 0) != 0) return;
    ++operations;
    SCOPED_TRACE(method + " " + path);
    const auto& responses = *op.find("responses");
    const auto* unavailable = responses.find("503");
    ASSERT_NE(unavailable, nullptr);
    EXPECT_EQ(Text(unavailable->find("examples")->find("application/json")->find("message")),
              missing);
    EXPECT_NE(Text(unavailable->find("description")).find("服务暂不可用"), std::string::npos);
    // Four of the eight operations write in this sense: create, batch create, replace and patch.
    // The deletes are left out, as they submit no rule that could be refused.
    const bool writes = method == "put" || method == "patch" || (method == "post");
    // An operation without a 400 gives "<absent>", in which the search finds nothing.
    const std::string refusals =
        Text(responses.find("400") ? responses.find("400")->find("description") : nullptr);
    // Compares two truth values, so it checks both ways: a write must mention the refusal, and a
    // read or delete must not. Batch delete, for example, takes a body but has to do without this
    // text.
    EXPECT_EQ(refusals.find("校验失败: trackSystem必须是文理、3+1+2或3+3") != std::string::npos,
              writes)
        << refusals;
  });
  // Eight is the number of rows a full resource has in ExpectedOperations().
  EXPECT_EQ(operations, 8);
}

// Uses an engine of its own with one route that sets only tag and summary. This shows what the
// builder adds by itself, free of what the API's registration supplies.
TEST(ApiDoc, OperationWithoutErrorAnswersHasTheOkAnswerOnly) {
  web::RouteDoc route;
  route.tag = route.summary = "plain";
  web::Engine engine;
  engine.GET(
      "/api/plain", [](web::Context&) {}, route);
  const auto parsed =
      record::ParseJson(docs::BuildSwaggerDoc(docs::SwaggerInfo(), engine.routes()));
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  // Registered as "/api/plain" but found under "/plain": the document leaves the "/api" base out
  // of its paths.
  const auto* responses = parsed->find("paths")->find("/plain")->find("get")->find("responses");
  ASSERT_NE(responses, nullptr);
  EXPECT_EQ(responses->asObject().size(), 1u);
}

// Every operation of the API documents the error answers its guards and handler can give, each
// with the envelope as an example, next to an example of its 200; a request shows examples of
// its parameters and body.
TEST_F(ApiDocTest, EveryOperationHasExamplesAndItsErrorAnswers) {
  ForEachOperation([&](const std::string& method, const std::string& path, const JsonValue& op) {
    SCOPED_TRACE(method + " " + path);
    const auto& responses = *op.find("responses");
    // Collected while the answers are checked and used afterwards, when it is known whether the
    // operation reads input and whether it is open.
    std::set<std::string> statuses;
    for (const auto& [status, answer] : responses.asObject()) {
      statuses.insert(status);
      const auto* examples = answer.find("examples");
      // A download answers file contents, so its 200 has no JSON example. Its error answers still
      // go through the checks below.
      if (status == "200" && Short(answer.find("schema")) == "file") continue;
      ASSERT_NE(examples, nullptr) << status;
      const auto* body = examples->find("application/json");
      ASSERT_NE(body, nullptr) << status;
      // The envelope repeats the HTTP status: the example under "404" must carry the code 404.
      EXPECT_EQ(body->find("code")->asInt(), std::stoll(status));
      EXPECT_TRUE(body->find("message")->isString());
      if (status != "200") {
        EXPECT_TRUE(body->find("data")->isNull());
      }
    }
    const bool open = path == "/sys/auth/login" || path == "/user/auth/login";
    // The statuses expected everywhere, the two open logins included. 401 follows separately, as
    // only guarded operations must document it.
    for (const char* status : {"200", "403", "429", "500", "503"})
      EXPECT_TRUE(statuses.count(status)) << status;
    if (!open) {
      EXPECT_TRUE(statuses.count("401"));
    }
    bool readsInput = false;
    for (const auto& p : op.find("parameters")->asArray()) {
      // Any parameter counts as input, an id in the path too. Reading one record by its id
      // therefore has to document a 400, while an operation without parameters must not.
      readsInput = true;
      // What must be given has an example; an optional filter may go without one.
      const auto* required = p.find("required");
      if (required != nullptr && required->asBool()) {
        EXPECT_NE(p.find("x-example"), nullptr) << Text(p.find("name"));
      }
      if (Text(p.find("in")) == "path") {
        // A 404 unless the operation says how it answers an unknown id instead.
        const bool noted = Text(op.find("description")).find("ID 不存在时") != std::string::npos;
        EXPECT_EQ(statuses.count("404"), noted ? 0u : 1u);
      }
    }
    // count() on a set gives 0 or 1, so the comparison demands the 400 where input is read and
    // forbids it elsewhere.
    EXPECT_EQ(statuses.count("400"), readsInput ? 1u : 0u);
  });
  // Models carry an example with only members of the model; the score submission's is a body
  // the service accepts.
  for (const auto& [name, model] : definitions_->asObject()) {
    const auto* example = model.find("example");
    ASSERT_NE(example, nullptr) << name;
    const auto* props = model.find("properties");
    // Models without members of their own, or whose example is no object, have nothing to compare
    // member by member.
    if (props == nullptr || !example->isObject()) continue;
    for (const auto& [key, value] : example->asObject())
      EXPECT_NE(props->find(key), nullptr) << name << " example member " << key;
  }
  const auto& save = *definitions_->find("dto.SaveScoreRequest");
  // Two members are pinned to values, so that a change to the sample submission is noticed.
  EXPECT_EQ(save.find("example")->find("ProfessionalCategory")->asString(), "美术类");
  EXPECT_EQ(save.find("example")->find("CulturalScore")->asInt(), 480);
}

// The score limits are the model's minimum and maximum; the operations' own failures show their
// own messages.
TEST_F(ApiDocTest, ScoreLimitsAndOwnErrorMessagesAreDocumented) {
  // Starts from the members of the submission's model. The limits checked here are those published
  // to clients, in the same place where the enumerations are found.
  const auto& props = *definitions_->find("dto.SaveScoreRequest")->find("properties");
  const struct {
    std::string property;
    double maximum;
  } limits[] = {{"ProfessionalScore", 300},
                {"CulturalScore", 750},
                {"EnglishScore", 150},
                {"ChineseScore", 150}};
  // Each score starts at 0; only the upper bound differs, so the table lists just that one.
  for (const auto& l : limits) {
    SCOPED_TRACE(l.property);
    const auto& p = *props.find(l.property);
    EXPECT_EQ(p.find("minimum")->asDouble(), 0);
    EXPECT_EQ(p.find("maximum")->asDouble(), l.maximum);
  }
  // The sub-category scores: only the sub-categories the validation knows, each 0 to 300.
  const auto& children = *props.find("ProfessionalCategoryChildrenScore");
  ASSERT_NE(children.find("additionalProperties"), nullptr);
  EXPECT_TRUE(children.find("additionalProperties")->isBool());
  const auto* keys = children.find("properties");
  ASSERT_NE(keys, nullptr);
  // The same number of keys, together with every known name being present, means the model has no
  // sub-category that the validation does not know.
  ASSERT_EQ(keys->asObject().size(), modules::scores::SubCategoryNames().size());
  for (const auto& name : modules::scores::SubCategoryNames()) {
    SCOPED_TRACE(name);
    ASSERT_NE(keys->find(name), nullptr);
    EXPECT_EQ(keys->find(name)->find("maximum")->asDouble(), 300);
  }

  // Fetches the message of an answer's JSON example. A missing example turns the pointer null and
  // the result into "<absent>", so the caller's comparison fails with a readable text.
  const auto message = [&](const std::string& path, const std::string& method,
                           const std::string& status) {
    const auto* example = paths_->find(path)->find(method)->find("responses")->find(status);
    for (const char* key : {"examples", "application/json", "message"})
      example = example ? example->find(key) : nullptr;
    return Text(example);
  };
  // The example names the parameter at fault, here format, where the description further down
  // keeps to the general 参数错误.
  EXPECT_EQ(message("/user/major/export", "get", "400"), "参数错误: format");
  EXPECT_EQ(message("/user/score/{id}", "delete", "400"), "不能删除正在使用的成绩");
  // The example shows the first of an answer's own messages; its description names them all.
  const auto description = [&](const std::string& path, const std::string& method,
                               const std::string& status) {
    return Text(
        paths_->find(path)->find(method)->find("responses")->find(status)->find("description"));
  };
  // Two own messages, joined by a full-width semicolon behind the general words. The first of them
  // is the one that message() found above.
  EXPECT_EQ(description("/user/score/{id}", "delete", "400"),
            "参数错误：不能删除正在使用的成绩；该成绩已被志愿单使用");
  EXPECT_EQ(description("/user/major/export", "get", "400"), "参数错误");
  EXPECT_EQ(message("/user/score/{id}", "delete", "404"), "记录不存在");
  EXPECT_EQ(message("/user/major/list", "get", "400"), "参数错误: sort");

  // By-id writes that answer an unknown id without a 404 say what they do instead.
  const struct {
    std::string path, method, note;
  } unknownIds[] = {
      {"/sys-users/{id}", "put", "ID 不存在时按此 ID 新建记录"},
      {"/sys-users/{id}", "delete", "ID 不存在时不做任何操作"},
      {"/sys-users/{id}", "patch", "ID 不存在时不修改任何记录"},
      {"/zq-school-majors/{id}", "put", "ID 不存在时按此 ID 新建记录"},
      {"/zq-school-majors/{id}", "delete", "ID 不存在时不做任何操作"},
      {"/sys-users/{id}/password", "put", "用户不存在"},
  };
  for (const auto& u : unknownIds) {
    SCOPED_TRACE(u.method + " " + u.path);
    const auto& op = *paths_->find(u.path)->find(u.method);
    // The missing 404 and the note belong together: if a handler starts to answer 404, both have
    // to change, and so does the rule in EveryOperationHasExamplesAndItsErrorAnswers.
    EXPECT_EQ(op.find("responses")->find("404"), nullptr);
    EXPECT_NE(Text(op.find("description")).find(u.note), std::string::npos);
  }
  EXPECT_EQ(description("/sys-users/{id}/password", "put", "400"),
            "参数错误：用户不存在；原密码错误；密码长度至少8位，且包含字母、数字、符号中的两种");
  // The contrast on the same path: reading an unknown account does answer 404.
  EXPECT_NE(paths_->find("/sys-users/{id}")->find("get")->find("responses")->find("404"), nullptr);

  const auto& exportOp = *paths_->find("/user/major/export")->find("get");
  std::vector<std::string> produces;
  for (const auto& type : exportOp.find("produces")->asArray()) produces.push_back(Text(&type));
  // Two types for the two formats of the download, and JSON, the type in which its error examples
  // are given.
  EXPECT_EQ(produces,
            (std::vector<std::string>{
                "text/csv", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                "application/json"}));
  std::vector<std::string> formats;
  // Picks the one parameter by name; its enumeration has to offer the same two formats that the
  // types above stand for.
  for (const auto& p : exportOp.find("parameters")->asArray())
    if (Text(p.find("name")) == "format")
      for (const auto& v : p.find("enum")->asArray()) formats.push_back(Text(&v));
  EXPECT_EQ(formats, (std::vector<std::string>{"csv", "xlsx"}));
}

// The application-form operations document every error answer, and show an example of their
// body and of their answer (the download excepted, which is no JSON).
TEST_F(ApiDocTest, FormOperationsCarryExamplesAndEveryErrorAnswer) {
  // Counted so that a changed path prefix cannot leave the test without any operation to check.
  int operations = 0;
  ForEachOperation([&](const std::string& method, const std::string& path, const JsonValue& op) {
    if (path.rfind("/user/volunteer", 0) != 0) return;
    ++operations;
    SCOPED_TRACE(method + " " + path);
    const auto& responses = *op.find("responses");
    std::vector<std::string> statuses;
    for (const auto& [status, answer] : responses.asObject()) statuses.push_back(status);
    std::sort(statuses.begin(), statuses.end());
    // Every guard's answers; 400 where the operation reads input, 404 where it names a form.
    std::vector<std::string> expected{"200", "401", "403", "429", "500", "503"};
    if (!op.find("parameters")->asArray().empty()) expected.push_back("400");
    if (path.find("{id}") != std::string::npos) expected.push_back("404");
    // Needed because 400 and 404 were appended behind 503, while the list taken from the document
    // is sorted.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(statuses, expected);
    const auto* examples = responses.find("200")->find("examples");
    // "/export" has seven characters. The length test comes first, since subtracting 7 from a
    // shorter size would wrap around.
    const bool download = path.size() > 7 && path.substr(path.size() - 7) == "/export";
    if (!download) {
      ASSERT_NE(examples, nullptr);
      const auto* json = examples->find("application/json");
      ASSERT_NE(json, nullptr);
      EXPECT_EQ(json->find("code")->asInt(), 200);
    }
    for (const auto& p : op.find("parameters")->asArray()) {
      // The example is looked for in the body's schema, not in the parameter itself, because path
      // and query parameters carry theirs as "x-example".
      if (Text(p.find("in")) == "body") {
        EXPECT_NE(p.find("schema")->find("example"), nullptr);
      }
    }
  });
  // All routes below "/user/volunteer", from the list to the export; seven of them name a form by
  // its id.
  EXPECT_EQ(operations, 10);
}

// Texts with quotes, backslashes and markup, wherever a description can carry them, leave the
// document valid and arrive unchanged.
struct QuotedRecord {
  // The single member behind the record's field; its value is not used, only its description is.
  std::string name;
  static const record::Description<QuotedRecord>& Describe();
};

// A raw string, so quotes and backslash stand as they are. The markup already contains an entity:
// escaping it for HTML once more, or resolving it, would change the text and fail the comparison.
constexpr std::string_view kAwkwardText = R"(say "hi" \ <b>&amp;</b>)";

const record::Description<QuotedRecord>& QuotedRecord::Describe() {
  using F = record::Field<QuotedRecord>;
  // A static local gives one description for the whole run, so the returned reference stays valid.
  // The awkward text is the field's description, and "name" is the key it is looked up by later.
  static const record::Description<QuotedRecord> d{
      "test.QuotedRecord", "", {F{"Name", "", "name", &QuotedRecord::name, {}, kAwkwardText}}};
  return d;
}

// Puts the same text into each place a description can come from: document, summary, tag,
// parameter and model member. Then it parses the document and reads them back.
TEST(ApiDoc, QuotesInDescriptionsKeepTheDocumentValid) {
  const std::string text(kAwkwardText);
  docs::RegisterRecordModel<QuotedRecord>();
  web::RouteDoc route;
  route.tag = route.summary = text;
  web::ParamDoc param;
  param.name = "q";
  param.in = "query";
  param.description = text;
  route.params.push_back(param);
  // The same name that Describe() gives the record, which ties the route's answer to the
  // registered model.
  route.responseModel = "test.QuotedRecord";
  web::Engine engine;
  engine.GET(
      "/api/quoted", [](web::Context&) {}, route);
  docs::ApiDocInfo info = docs::SwaggerInfo();
  info.Description = text;

  const auto parsed = record::ParseJson(docs::BuildSwaggerDoc(info, engine.routes()));
  // The parse is the first half of the check: one unescaped quote would end a string early and
  // make the document invalid.
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const JsonValue& doc = parsed.value();
  // The text at a path of keys; "0" is the first item of an array.
  const auto at = [&](std::initializer_list<std::string_view> path) {
    const JsonValue* v = &doc;
    for (const auto key : path) {
      // Only "0" is understood on an array; any other key, or an empty array, ends in null and so
      // in "<absent>". On an object each key is looked up by name.
      if (v != nullptr && v->isArray())
        v = key == "0" && !v->asArray().empty() ? &v->asArray()[0] : nullptr;
      else if (v != nullptr)
        v = v->find(key);
    }
    return Text(v);
  };
  EXPECT_EQ(at({"info", "description"}), text);
  EXPECT_EQ(at({"paths", "/quoted", "get", "summary"}), text);
  EXPECT_EQ(at({"paths", "/quoted", "get", "tags", "0"}), text);
  EXPECT_EQ(at({"paths", "/quoted", "get", "parameters", "0", "description"}), text);
  EXPECT_EQ(at({"definitions", "test.QuotedRecord", "properties", "name", "description"}), text);
}

}  // namespace

namespace {

// The description's bounds and values are the service's own: each stored text's maxLength is
// its column's length (db/schema.sql, as the write checks read it), and the score's enumerated
// tracks and subjects are exactly what its validation takes.
template <typename R>
void ExpectColumnLengths(const JsonValue& definitions) {
  // The record's own description is the source for table, columns and JSON names, so a new member
  // is covered without a change to this test.
  const auto& d = R::Describe();
  SCOPED_TRACE(std::string(d.model));
  const auto* props = definitions.find(d.model)->find("properties");
  ASSERT_NE(props, nullptr);
  for (const auto& f : d.fields) {
    // Members without a column or without a JSON name cannot be compared, and only texts have a
    // length.
    if (f.column.empty() || f.json.empty() || f.kind() != record::Kind::String) continue;
    SCOPED_TRACE(std::string(f.column));
    const auto length = common::ColumnLengthOf(d.table, f.column);
    // Fatal for this record: the length is used right below. It also reports a column that the
    // length table does not know.
    ASSERT_TRUE(length.has_value()) << "a stored text without a column length";
    const auto* maxLength = props->find(f.json)->find("maxLength");
    // A length of 0 characters stands for a TEXT column; the model must then give no maxLength at
    // all. A column of 64 characters has to show exactly 64.
    if (length->chars == 0) {
      EXPECT_EQ(maxLength, nullptr) << "TEXT is bounded in bytes, not characters";
    } else {
      ASSERT_NE(maxLength, nullptr);
      EXPECT_EQ(maxLength->asInt(), static_cast<std::int64_t>(length->chars));
    }
  }
}

TEST_F(ApiDocTest, BoundsAndValuesAreTheServicesOwn) {
  namespace zq = modules::admissions;
  // The eight records with a table of their own. A new stored record has to be added to this list
  // to be checked.
  ExpectColumnLengths<modules::accounts::SysUser>(*definitions_);
  ExpectColumnLengths<zq::ZqSchoolMajor>(*definitions_);
  ExpectColumnLengths<zq::ZqHistoryMajorEnroll>(*definitions_);
  ExpectColumnLengths<zq::ZqCalculationMajor>(*definitions_);
  ExpectColumnLengths<zq::ZqUserScore>(*definitions_);
  ExpectColumnLengths<zq::ZqVolunteer>(*definitions_);
  ExpectColumnLengths<zq::ZqVolunteerRecord>(*definitions_);
  ExpectColumnLengths<zq::ZqProvinceRule>(*definitions_);

  const auto& request = *definitions_->find("dto.SaveScoreRequest")->find("properties");
  EXPECT_EQ(request.find("CognitioPolyclinic")->find("maxLength")->asInt(), 64);
  EXPECT_EQ(request.find("CognitioPolyclinic")->find("minLength")->asInt(), 1);
  const auto texts = [](const JsonValue* values) {
    std::vector<std::string> out;
    for (const auto& v : values->asArray()) out.push_back(v.asString());
    return out;
  };
  // A track is documented exactly when one track system accepts it.
  const auto tracks = texts(request.find("CognitioPolyclinic")->find("enum"));
  // Runs the service's own validation on a small submission in which only track, subjects, track
  // system and province vary. The category is fixed to one the validation takes, so that a refusal
  // comes from the varied parts.
  const auto valid = [](const std::string& track, std::vector<std::string> subjects,
                        std::string_view system, std::string province = "北京") {
    modules::scores::SaveScoreRequest r;
    r.CognitioPolyclinic = track;
    r.SubjectList = std::move(subjects);
    r.ProfessionalCategory = "美术类";
    r.Province = std::move(province);
    return r.Validate(system).ok();
  };
  // Tries the track under each system with as many subjects as that system is given here: none,
  // two or three. One success is enough, since a track need not fit the other systems.
  const auto acceptedTrack = [&](const std::string& track) {
    return valid(track, {}, "文理") || valid(track, {"化学", "地理"}, "3+1+2") ||
           valid(track, {"化学", "生物", "地理"}, "3+3");
  };
  for (const auto& track : tracks) EXPECT_TRUE(acceptedTrack(track)) << track;
  // A counter-example: if the validation took every track, the loop above would prove nothing. The
  // count after it fixes how many are documented.
  EXPECT_FALSE(acceptedTrack("艺术类"));
  EXPECT_EQ(tracks.size(), 5u);
  // A subject is documented exactly when some track system takes it.
  const auto subjects = texts(request.find("SubjectList")->find("items")->find("enum"));
  const auto acceptedSubject = [&](const std::string& s) {
    // The subject under test is filled up with others that differ from it, so no list repeats a
    // subject. For 生物 the lists are 生物 and 地理, then 生物, 地理 and 物理; for 地理 they are 地理 and 化学, then
    // 地理, 化学 and 生物. The last try names its province, where the track check keeps the default.
    return valid("文科", {s}, "文理") ||
           valid("物理类", {s, s == "地理" ? "化学" : "地理"}, "3+1+2") ||
           valid("综合", {s, s == "地理" ? "化学" : "地理", s == "生物" ? "物理" : "生物"}, "3+3",
                 "浙江");
  };
  for (const auto& s : subjects) EXPECT_TRUE(acceptedSubject(s)) << s;
  EXPECT_FALSE(acceptedSubject("音乐"));
  // The loop only shows that each documented subject is taken; the fixed count makes a dropped one
  // noticeable.
  EXPECT_EQ(subjects.size(), 8u);

  // Logins take no empty name or password.
  const auto& login = *definitions_->find("controller.LoginRequest")->find("properties");
  EXPECT_EQ(login.find("username")->find("minLength")->asInt(), 1);
  EXPECT_EQ(login.find("password")->find("minLength")->asInt(), 1);
  // Whatever the service writes as null is marked so.
  const auto nullable = [&](const char* model, const char* member) {
    // A missing mark counts as not nullable, so forgetting it fails in the same way as setting it
    // to false.
    const auto* v = definitions_->find(model)->find("properties")->find(member)->find("x-nullable");
    return v != nullptr && v->asBool();
  };
  EXPECT_TRUE(nullable("entity.SysUser", "birthday"));
  EXPECT_TRUE(nullable("entity.SysUser", "createTime"));
  EXPECT_TRUE(nullable("controller.UserMajorList", "items"));
  EXPECT_TRUE(nullable("dto.MajorExplanationDTO", "reason"));
}

}  // namespace
