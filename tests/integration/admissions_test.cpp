// The six admissions resources over HTTP (in process) against the real test MariaDB: shared
// behaviour of both families, partial update, batch routes and the administrator guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "modules/admissions/resource_controllers.hpp"
#include "modules/admissions/resource_mappers.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

namespace zc = modules::admissions;
using record::JsonValue;

// The one name SetUp puts in Security.Admins, and the default caller of call(). kStudent is not in
// that list, so its requests must be refused with 403.
constexpr const char* kAdmin = "admissions-test-admin";
constexpr const char* kStudent = "admissions-test-student";

// One response as call() hands it back: the HTTP status and the parsed JSON body, whose "data" and
// "message" members the two accessors read.
struct Answer {
  int status = 0;
  JsonValue body;
  // Dereferences the lookup directly, so the body must hold a "data" member. The reference points
  // into this Answer: Str(call("GET", path).data(), "planNum") works because the temporary Answer
  // lives until the end of the full expression.
  [[nodiscard]] const JsonValue& data() const { return *body.find("data"); }
  [[nodiscard]] std::string message() const { return body.find("message")->asString(); }
};

// A member as text: strings as they are, anything else as its JSON text.
std::string Str(const JsonValue& obj, const char* key) {
  const JsonValue* v = obj.find(key);
  // A missing member gives a visible marker instead of an empty string, so a comparison with "" or
  // "0" cannot pass just because the member is not there.
  if (v == nullptr) return "<absent " + std::string(key) + ">";
  // A JSON number 7 becomes the text "7", which lets numeric and text members be compared in the
  // same string form.
  return v->isString() ? v->asString() : record::ToJson(*v);
}

// INSERT statements the database layer ran, as logged (values written in).
class InsertLog {
 public:
  void add(const db::StatementRecord& r) {
    // rfind with position 0 can match only at the very start, so this keeps statements that begin
    // with INSERT and ignores other statements that merely contain the word.
    if (r.sql.rfind("INSERT", 0) != 0) return;
    std::lock_guard lock(mu_);
    inserts_.push_back(r.sql);
  }
  // Rows per logged INSERT into `table` whose text contains `marker`.
  std::vector<std::size_t> rowsPerStatement(const std::string& table, const std::string& marker) {
    // The same mutex as in add(), because the database layer's logger appends to inserts_ through
    // that method.
    std::lock_guard lock(mu_);
    std::vector<std::size_t> out;
    for (const auto& sql : inserts_) {
      // The backticks are part of the search, so a table whose name merely begins with `table`
      // does not match.
      if (sql.find("`" + table + "`") == std::string::npos) continue;
      if (sql.find(marker) == std::string::npos) continue;
      // Rows are counted from the separators between value groups: (..),(..),(..) holds "),("
      // twice, which gives 1 + 2 = 3. Since values are written into the logged text, test data
      // must not contain that sequence itself.
      std::size_t rows = 1;
      for (auto at = sql.find("),("); at != std::string::npos; at = sql.find("),(", at + 1)) ++rows;
      out.push_back(rows);
    }
    return out;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> inserts_;
};

// Every test runs on a fresh engine, database handle and set of controllers, while the tables and
// the application config outlive it. SetUp therefore saves the config, and each test registers the
// rows it makes through forget() or markers_ so that TearDown can remove them.
class AdmissionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config is shared by the whole process, so the previous one is kept here and put back in
    // TearDown.
    savedConfig_ = config::AppConfig();
    config::AppConfigRecord cfg = test_support::TestConfig();
    cfg.Security.Admins = {kAdmin};
    config::SetAppConfig(cfg);

    auto opened = test_support::OpenTestDatabase(
        [](db::Options& o) {
          o.maxOpenConns = 4;
          o.maxIdleConns = 2;
        },
        [this](const db::StatementRecord& r) { log_.add(r); });
    // A fatal failure here makes gtest skip the test body but still run TearDown, with db_ left
    // null.
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();

    // Stand-in for the authentication guard: the caller's user name comes in a header.
    api_ = std::make_unique<web::RouterGroup>(engine_.group("/api", {[](web::Context& c) {
                                                              common::LoginUser user;
                                                              user.Username =
                                                                  c.header("X-Test-User");
                                                              user.ID = "id-" + user.Username;
                                                              // The user is stored only when the header is not
                                                              // empty, but next() runs either way, so a request
                                                              // without a name goes on with no "loginUser" set.
                                                              if (!user.Username.empty())
                                                                c.set("loginUser", user);
                                                              c.next();
                                                            }}));
    controllers_.schoolMajors = zc::NewResourceController<zc::ZqSchoolMajorController>(*db_);
    controllers_.schoolMajors->RegisterRoutes(*api_);
    controllers_.historyEnrolls =
        zc::NewResourceController<zc::ZqHistoryMajorEnrollController>(*db_);
    controllers_.historyEnrolls->RegisterRoutes(*api_);
    controllers_.calculationMajors =
        zc::NewResourceController<zc::ZqCalculationMajorController>(*db_);
    controllers_.calculationMajors->RegisterRoutes(*api_);
    controllers_.userScores = zc::NewResourceController<zc::ZqUserScoreController>(*db_);
    controllers_.userScores->RegisterRoutes(*api_);
    controllers_.volunteers = zc::NewResourceController<zc::ZqVolunteerController>(*db_);
    controllers_.volunteers->RegisterRoutes(*api_);
    controllers_.volunteerRecords =
        zc::NewResourceController<zc::ZqVolunteerRecordController>(*db_);
    controllers_.volunteerRecords->RegisterRoutes(*api_);
  }

  void TearDown() override {
    // Done before the null check, so the config is restored even when the database could not be
    // opened.
    config::SetAppConfig(savedConfig_);
    if (!db_) return;
    // The table name is joined into the text because a placeholder can only stand for a value; the
    // id is bound. The result is ignored, and an id the test already deleted simply matches no
    // row.
    for (const auto& [table, id] : created_)
      (void)db_->exec("DELETE FROM `" + table + "` WHERE id = ?", {id});
    // Batch creates answer with null data, so the new ids are not known to the test. Those rows
    // are found by the score_id marker that was written into each of them.
    for (const auto& marker : markers_)
      (void)db_->exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id = ?", {marker});
  }

  // Sends one request through the engine in process. `target` is the path below /api, with its
  // query string if it has one, and the caller is the administrator unless another name is given.
  Answer call(const std::string& method, const std::string& target, std::string body = "",
              const std::string& user = kAdmin) {
    web::Request req{
        method, "/api" + target, {{"X-Test-User", user}}, std::move(body), "127.0.0.1"};
    // Must come before the request is moved into serve(). Requests without a body get no content
    // type.
    if (!req.body.empty()) req.headers.emplace_back("Content-Type", "application/json");
    const web::Response resp = engine_.serve(std::move(req));
    auto parsed = record::ParseJson(resp.body);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value. An unparsable body is reported here and passed on as an empty JsonValue.
    EXPECT_TRUE(parsed.ok()) << method << " " << target << ": " << resp.body;
    // A response whose status was left at 0 counts as 200.
    return {resp.status == 0 ? 200 : resp.status, parsed.ok() ? *parsed : JsonValue()};
  }

  // The page window, checked on the form entries: no other test writes that table, so its
  // count stays put while the windows are compared.
  void expectPageWindow() {
    // The table may already hold other rows, so the three made here share a fresh volunteerId by
    // which they can be picked out of a page.
    const std::string form = "form-" + common::NewUUID();
    for (int i = 0; i < 3; ++i) {
      Answer created =
          call("POST", "/zq-volunteer-records", R"({"volunteerId":")" + form + R"("})");
      ASSERT_EQ(created.status, 200);
      forget("zq_volunteer_record", Str(created.data(), "id"));
    }
    auto rs = db_->query("SELECT COUNT(*) FROM zq_volunteer_record");
    ASSERT_TRUE(rs.ok());
    // Read straight from the table after the three inserts, so it is at least 3 and total - 1
    // below is at least 2.
    const std::int64_t total = std::stoll(*rs->rows.at(0).at(0));
    auto items = [&](const std::string& query) {
      Answer a = call("GET", "/zq-volunteer-records" + query);
      EXPECT_EQ(a.status, 200);
      // The total must be the full row count whatever window was asked for, so it is checked on
      // every page fetched, including the empty and the capped ones.
      EXPECT_EQ(a.data().find("total")->asInt(), total);
      // The lambda's deduced return type is a plain value, so the array is copied out before `a`
      // goes away.
      return a.data().find("items")->asArray();
    };
    auto ours = [&](const record::JsonArray& rows) {
      return std::count_if(rows.begin(), rows.end(),
                           [&](const JsonValue& r) { return Str(r, "volunteerId") == form; });
    };
    EXPECT_EQ(ours(items("?page=abc&size=" + std::to_string(total))), 3);  // page 0: from the start
    // With 5 rows the size is 4: page 1 holds 4 rows and page 2 the 1 left over, which shows that
    // pages count from 1 and do not overlap in number.
    EXPECT_EQ(items("?page=1&size=" + std::to_string(total - 1)).size(),
              static_cast<std::size_t>(total - 1));
    EXPECT_EQ(items("?page=2&size=" + std::to_string(total - 1)).size(), 1u);
    EXPECT_EQ(items("?size=-1").size(), static_cast<std::size_t>(total));  // no limit at all
    // Page times size is about 10^22, beyond a 64-bit integer. The answer must still be 200 with
    // an empty page, not a window from a wrapped offset.
    EXPECT_TRUE(items("?page=99999999999&size=99999999999").empty());
    // Without parameters the page size is 10, so a smaller table comes back whole.
    EXPECT_EQ(items("").size(), static_cast<std::size_t>(std::min<std::int64_t>(total, 10)));

    // A size above server.max_page_size, or none at all, reads no more than that.
    const auto saved = config::AppConfig();
    auto capped = saved;
    // At least 3 rows exist, so a cap of 2 is sure to cut the list. The size of 1 below shows that
    // a request under the cap keeps its own size.
    capped.Server.MaxPageSize = 2;
    config::SetAppConfig(capped);
    EXPECT_EQ(items("?size=-1").size(), 2u);
    EXPECT_EQ(items("?size=99999999999").size(), 2u);
    EXPECT_EQ(items("?size=1").size(), 1u);
    // The checks above are EXPECTs, which do not return early, so the uncapped config is back
    // before the next step.
    config::SetAppConfig(saved);
  }

  // Registers a row for deletion in TearDown. Call it as soon as the id is known, before any
  // ASSERT that could end the test and leave the row behind.
  void forget(const std::string& table, const std::string& id) { created_.emplace_back(table, id); }

  // Runs a query that selects a single number and has one placeholder, bound to `marker`. A failed
  // query gives -1, which equals none of the counts the tests expect.
  std::int64_t Count(const std::string& sqlWithMarker, const std::string& marker) {
    auto rs = db_->query(sqlWithMarker, {marker});
    EXPECT_TRUE(rs.ok()) << (rs.ok() ? "" : rs.error().message);
    return rs.ok() ? std::stoll(*rs->rows.at(0).at(0)) : -1;
  }

  config::AppConfigRecord savedConfig_;
  InsertLog log_;
  std::unique_ptr<db::Database> db_;  // after log_: its statement logger writes there
  web::Engine engine_;
  std::unique_ptr<web::RouterGroup> api_;
  // Declared after db_, so the controllers are destroyed before the database they were built on.
  struct {
    std::unique_ptr<zc::ZqSchoolMajorController> schoolMajors;
    std::unique_ptr<zc::ZqHistoryMajorEnrollController> historyEnrolls;
    std::unique_ptr<zc::ZqCalculationMajorController> calculationMajors;
    std::unique_ptr<zc::ZqUserScoreController> userScores;
    std::unique_ptr<zc::ZqVolunteerController> volunteers;
    std::unique_ptr<zc::ZqVolunteerRecordController> volunteerRecords;
  } controllers_;
  // Pairs of table and id, filled by forget().
  std::vector<std::pair<std::string, std::string>> created_;
  // score_id values of calculation rows. A test adds its marker before writing, so rows are
  // cleaned up even if a check fails halfway.
  std::vector<std::string> markers_;
};

// One resource as data for the shared test, which runs the same steps for each entry and takes
// paths, messages and expected defaults from here.
struct ResourceCase {
  std::string base;
  std::string table;
  // Picks the expected list shape: true means "list" with "page", "size" and "total", false means
  // "items" with "total" and no "page".
  bool full;
  std::string notFound;
  std::string markerKey;  // a text member the test writes and reads back
  // Members whose insert default the created record must show (key, JSON text).
  std::vector<std::pair<std::string, std::string>> defaults;
};

const std::vector<ResourceCase>& Resources() {
  // Built once, on the first call. The first three entries have no defaults, so the loops over
  // `defaults` check nothing for them.
  static const std::vector<ResourceCase> cases = {
      {"/zq-school-majors", "zq_school_major", true, "未找到", "majorName", {}},
      {"/zq-history-enrolls", "zq_history_major_enroll", true, "未找到", "majorName", {}},
      {"/zq-calculation-majors", "zq_calculation_major_2025_2", true, "未找到", "majorName", {}},
      {"/zq-user-scores",
       "zq_user_score",
       false,
       "未找到记录",
       "subjects",
       {{"province", "北京"},
        {"type", "1"},
        {"educationalLevel", "1"},
        {"state", "1"},
        {"professionalCategory", "美术类"}}},
      {"/zq-volunteers",
       "zq_volunteer",
       false,
       "未找到记录",
       "volunteerName",
       {{"state", "0"}, {"createType", "1"}}},
      {"/zq-volunteer-records",
       "zq_volunteer_record",
       false,
       "未找到记录",
       "schoolCode",
       {{"indexs", "1"}}},
  };
  return cases;
}

TEST_F(AdmissionsTest, SharedBehaviourOfEveryResource) {
  // The steps build on each other: the created row and the row made by PUT both have to exist for
  // the list totals, and the second must outlive the delete checks because the student requests
  // are aimed at it. A failed ASSERT ends the whole test, not only this resource.
  for (const auto& rc : Resources()) {
    SCOPED_TRACE(rc.base);
    const std::string marker = "m-" + common::NewUUID().substr(0, 8);

    // Create: the body's id is replaced, defaults are applied and shown, times read back in
    // Shanghai time.
    Answer created = call("POST", rc.base,
                          R"({"id":"client-chosen","createTime":"2025-06-01T09:30:00Z",")" +
                              rc.markerKey + R"(":")" + marker + R"("})");
    ASSERT_EQ(created.status, 200) << record::ToJson(created.body);
    const std::string id = Str(created.data(), "id");
    forget(rc.table, id);
    // The text length of a UUID with its hyphens: 32 hex digits and 4 dashes.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_NE(id, "client-chosen");
    for (const auto& [key, value] : rc.defaults) EXPECT_EQ(Str(created.data(), key.c_str()), value);

    Answer read = call("GET", rc.base + "/" + id);
    ASSERT_EQ(read.status, 200);
    EXPECT_EQ(Str(read.data(), rc.markerKey.c_str()), marker);
    // 09:30 UTC plus 8 hours is 17:30 at +08:00, the same instant as was sent.
    EXPECT_EQ(Str(read.data(), "createTime"), "2025-06-01T17:30:00+08:00");
    // Checked again after the read, which shows the defaults were stored in the row and not only
    // added to the create answer.
    for (const auto& [key, value] : rc.defaults) EXPECT_EQ(Str(read.data(), key.c_str()), value);

    // A timestamp that is not RFC 3339 text is a binding error.
    Answer badTime = call("POST", rc.base, R"({"createTime":"2025-06-01 09:30:00"})");
    EXPECT_EQ(badTime.status, 400);
    EXPECT_EQ(badTime.message(), "参数错误");

    Answer unknown = call("GET", rc.base + "/" + common::NewUUID());
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.message(), rc.notFound);

    // Replace of an unknown id creates it; omitted members are empty, no defaults apply.
    const std::string newId = common::NewUUID();
    // Registered before the request, since the test chooses this id itself and the row may exist
    // even if a later check fails.
    forget(rc.table, newId);
    Answer replaced =
        call("PUT", rc.base + "/" + newId, R"({"id":"ignored",")" + rc.markerKey + R"(":"r"})");
    ASSERT_EQ(replaced.status, 200);
    // The id in the path wins over the "ignored" one in the body.
    EXPECT_EQ(Str(replaced.data(), "id"), newId);
    Answer replacedRead = call("GET", rc.base + "/" + newId);
    ASSERT_EQ(replacedRead.status, 200);
    EXPECT_EQ(Str(replacedRead.data(), rc.markerKey.c_str()), "r");
    // The omitted time reads back as the zero time of year 1, not as the current time.
    EXPECT_EQ(Str(replacedRead.data(), "createTime"), "0001-01-01T00:00:00Z");
    // An empty member shows as "" for text and "0" for a number: province gives "" where a create
    // gives 北京, and type gives "0" where a create gives "1". A member missing from the answer
    // would fail, because Str marks it as absent.
    for (const auto& [key, value] : rc.defaults)
      EXPECT_TRUE(Str(replacedRead.data(), key.c_str()) == "" ||
                  Str(replacedRead.data(), key.c_str()) == "0")
          << key;

    // List shapes; page "abc" is page 0, size 0 an empty page over the full total.
    Answer list = call("GET", rc.base + "?page=abc&size=0");
    ASSERT_EQ(list.status, 200);
    if (rc.full) {
      EXPECT_EQ(record::ToJson(*list.data().find("list")), "[]");
      EXPECT_EQ(Str(list.data(), "page"), "0");
      EXPECT_EQ(Str(list.data(), "size"), "0");
      // At least the created row and the one made by PUT; the table may hold more.
      EXPECT_GE(list.data().find("total")->asInt(), 2);
    } else {
      EXPECT_EQ(record::ToJson(*list.data().find("items")), "[]");
      EXPECT_GE(list.data().find("total")->asInt(), 2);
      EXPECT_EQ(list.data().find("page"), nullptr);
    }

    // Delete: unknown ids succeed too; a deleted row is gone.
    EXPECT_EQ(call("DELETE", rc.base + "/" + common::NewUUID()).status, 200);
    EXPECT_EQ(call("DELETE", rc.base + "/" + id).status, 200);
    EXPECT_EQ(call("GET", rc.base + "/" + id).status, 404);

    // Not for students.
    for (const auto& [method, path] : std::vector<std::pair<std::string, std::string>>{
             {"GET", rc.base}, {"GET", rc.base + "/" + newId}, {"DELETE", rc.base + "/" + newId}}) {
      // newId names a row that exists, so the 403 comes from the caller's role and not from a
      // missing record.
      Answer refused = call(method, path, "", kStudent);
      EXPECT_EQ(refused.status, 403) << method << " " << path;
      EXPECT_EQ(refused.message(), "无权限");
    }
    // The administrator can still read the row, so the refused DELETE removed nothing.
    EXPECT_EQ(call("GET", rc.base + "/" + newId).status, 200);
  }
  expectPageWindow();
}

// 39 documented operations under the six tags; the full family in its registration order.
TEST_F(AdmissionsTest, RoutesAreDocumented) {
  // Compared as a whole map below, so an unexpected extra tag fails the test just as a wrong count
  // does: 3 × 8 + 3 × 5 = 39.
  std::map<std::string, int> perTag;
  std::vector<std::string> schoolMajors;
  for (const auto& r : engine_.routes()) {
    EXPECT_FALSE(r.doc.summary.empty()) << r.method << " " << r.path;
    EXPECT_TRUE(r.doc.secured);
    ++perTag[r.doc.tag];
    if (r.doc.tag == "院校专业")
      schoolMajors.push_back(r.method + " " + r.path + " " + r.doc.summary);
  }
  EXPECT_EQ(perTag, (std::map<std::string, int>{{"院校专业", 8},
                                                {"历年招生", 8},
                                                {"计算专业", 8},
                                                {"用户分数", 5},
                                                {"志愿", 5},
                                                {"志愿明细", 5}}));
  // The vector comparison depends on order, so moving a registration fails here even when the set
  // of routes is unchanged.
  EXPECT_EQ(schoolMajors, (std::vector<std::string>{
                              "GET /api/zq-school-majors 获取院校专业列表",
                              "GET /api/zq-school-majors/:id 获取单个院校专业",
                              "POST /api/zq-school-majors 创建院校专业",
                              "PUT /api/zq-school-majors/:id 更新院校专业",
                              "PATCH /api/zq-school-majors/:id 动态字段更新",
                              "DELETE /api/zq-school-majors/:id 删除院校专业",
                              "POST /api/zq-school-majors/batch 批量创建院校专业",
                              "DELETE /api/zq-school-majors/batch 批量删除院校专业",
                          }));
}

TEST_F(AdmissionsTest, PartialUpdateOfTheFullFamily) {
  Answer created =
      call("POST", "/zq-school-majors", R"({"schoolName":"甲校","majorName":"油画","planNum":3})");
  ASSERT_EQ(created.status, 200);
  const std::string id = Str(created.data(), "id");
  forget("zq_school_major", id);
  const std::string path = "/zq-school-majors/" + id;

  // PATCH keys are column names such as major_name, while create bodies and answers use member
  // names such as majorName.
  Answer patched =
      call("PATCH", path, R"({"major_name":"雕塑","plan_num":7,"cultural_control_line":401.5})");
  EXPECT_EQ(patched.status, 200);
  // The answer carries no record, so the change has to be checked with a separate GET.
  EXPECT_TRUE(patched.data().isNull());
  Answer read = call("GET", path);
  EXPECT_EQ(Str(read.data(), "majorName"), "雕塑");
  EXPECT_EQ(Str(read.data(), "planNum"), "7");
  EXPECT_EQ(Str(read.data(), "culturalControlLine"), "401.5");
  // A column that was not named in the patch keeps its value.
  EXPECT_EQ(Str(read.data(), "schoolName"), "甲校");

  // A key is a column identifier, never SQL text; a key that names no column is the client's
  // mistake (400, the key as sent, control characters escaped), checked before any statement.
  const struct {
    std::string body;
    std::string message;
  } unknown[] = {
      {R"({"no_such_column":1})", "参数错误: 未知字段 no_such_column"},
      {R"({"major_name` = 'x', `school_name":"y"})",
       "参数错误: 未知字段 major_name` = 'x', `school_name"},
      {R"({"school_name = 'hacked' WHERE 1=1 -- ":"z"})",
       "参数错误: 未知字段 school_name = 'hacked' WHERE 1=1 -- "},
      {R"({"major_name":"x","字段🎨":1})", "参数错误: 未知字段 字段🎨"},
      {R"({"major\u0000name":1})", "参数错误: 未知字段 major\\x00name"},
      {R"({"a\nb":1})", "参数错误: 未知字段 a\\nb"},
  };
  for (const auto& u : unknown) {
    Answer bad = call("PATCH", path, u.body);
    EXPECT_EQ(bad.status, 400) << u.body;
    EXPECT_EQ(bad.message(), u.message) << u.body;
  }
  // A value its column cannot hold is refused as a create refuses it, before any statement; a
  // number given as text, or null, is stored as the column converts it.
  const struct {
    // The entries run in order against the same row, so the accepted "8" comes after the refused
    // values for plan_num.
    std::string body;
    int status;
    std::string message;
  } values[] = {
      {R"({"plan_num":"abc"})", 400, "参数错误: plan_num的值类型不符"},
      {R"({"plan_num":[1]})", 400, "参数错误: plan_num的值类型不符"},
      {R"({"update_time":"yesterday"})", 400, "参数错误: update_time的值类型不符"},
      {R"({"major_name":{"a":1}})", 400, "参数错误: major_name的值类型不符"},
      {R"({"plan_num":"8"})", 200, "success"},
      {R"({"update_time":"2026-06-01 08:00:00","cultural_control_line":null})", 200, "success"},
  };
  for (const auto& v : values) {
    Answer answer = call("PATCH", path, v.body);
    EXPECT_EQ(answer.status, v.status) << v.body << " " << answer.message();
    EXPECT_EQ(answer.message(), v.message) << v.body;
  }
  // The refused values left the 7 from the first patch alone, and the text "8" was then stored as
  // a number.
  EXPECT_EQ(Str(call("GET", path).data(), "planNum"), "8");

  // Column names compare as MySQL compares them.
  EXPECT_EQ(call("PATCH", path, R"({"MAJOR_NAME":"雕塑"})").status, 200);
  // Also shows that the keys written like SQL, which tried to set school_name, had no effect.
  EXPECT_EQ(Str(call("GET", path).data(), "schoolName"), "甲校");

  // An empty object is a valid patch with nothing to change, while an array is refused as a
  // binding error.
  EXPECT_EQ(call("PATCH", path, "{}").status, 200);
  Answer notObject = call("PATCH", path, "[1]");
  EXPECT_EQ(notObject.status, 400);
  EXPECT_EQ(notObject.message(), "参数错误");
  EXPECT_EQ(Str(call("GET", path).data(), "majorName"), "雕塑");
}

TEST_F(AdmissionsTest, TextLongerThanItsColumnIsRefusedOnEveryWrite) {
  Answer created = call("POST", "/zq-school-majors", R"({"schoolName":"甲校","kslx":"统考"})");
  ASSERT_EQ(created.status, 200);
  const std::string id = Str(created.data(), "id");
  forget("zq_school_major", id);
  const std::string path = "/zq-school-majors/" + id;
  // kslx is VARCHAR(64), school_name VARCHAR(255), detail TEXT (65535 bytes).
  const std::string tooLong(65, 'k');
  // Exactly at the limit of 64; tooLong is one character over it.
  const std::string longest(64, 'k');
  struct Case {
    const char* method;
    std::string path, body, message;
  };
  // Each text is just one over its limit: 65 for 64, 256 for 255, 65536 for 65535. The message
  // names the key as the client wrote it, so KSLX stays in capitals, and counts characters for the
  // VARCHAR columns but bytes for the TEXT one. In the batch, one bad record refuses the whole
  // request.
  const std::vector<Case> cases = {
      {"POST", "/zq-school-majors", R"({"kslx":")" + tooLong + R"("})",
       "校验失败: kslx长度不能超过64个字符"},
      {"PUT", path, R"({"schoolName":")" + std::string(256, 's') + R"("})",
       "校验失败: schoolName长度不能超过255个字符"},
      {"PATCH", path, R"({"KSLX":")" + tooLong + R"("})", "校验失败: KSLX长度不能超过64个字符"},
      {"PATCH", path, R"({"detail":")" + std::string(65536, 'd') + R"("})",
       "校验失败: detail长度不能超过65535字节"},
      {"POST", "/zq-school-majors/batch", R"([{"kslx":"a"},{"kslx":")" + tooLong + R"("}])",
       "校验失败: kslx长度不能超过64个字符"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path);
    Answer a = call(c.method, c.path, c.body);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.message(), c.message);
  }
  // Neither the refused patches nor the refused PUT touched the row; a PUT that went through would
  // have emptied kslx, as its body leaves it out.
  EXPECT_EQ(Str(call("GET", path).data(), "kslx"), "统考");
  // The longest text that fits is stored whole.
  EXPECT_EQ(call("PATCH", path, R"({"kslx":")" + longest + R"("})").status, 200);
  EXPECT_EQ(Str(call("GET", path).data(), "kslx"), longest);
}

TEST_F(AdmissionsTest, BatchCreateAndDelete) {
  const std::string table = "zq_calculation_major_2025_2";
  const std::string countSql = "SELECT COUNT(*) FROM " + table + " WHERE score_id = ?";
  // Builds a JSON array of n records that share `marker` as scoreId. The record at index badAt,
  // counted from 0, gets a kslx of 300 characters, and -1 means no bad record. All carry the id
  // "same", so ids that were not replaced would show up as repeats.
  auto body = [](const std::string& marker, int n, int badAt) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
      if (i) out += ',';
      out += R"({"id":"same","scoreId":")" + marker + R"(","majorName":"m)" + std::to_string(i) +
             R"(","kslx":")" + (i == badAt ? std::string(300, 'k') : std::string("k")) + "\"}";
    }
    return out + "]";
  };

  // 150 records: two statements of 100 and 50 rows, every record with a fresh id.
  const std::string marker = "batch-" + common::NewUUID();
  markers_.push_back(marker);
  Answer ok = call("POST", "/zq-calculation-majors/batch", body(marker, 150, -1));
  ASSERT_EQ(ok.status, 200) << record::ToJson(ok.body);
  EXPECT_TRUE(ok.data().isNull());
  EXPECT_EQ(Count(countSql, marker), 150);
  // 150 rows in groups of at most 100 make 100 + 50. The log is used because the table alone
  // cannot show how the rows were split.
  EXPECT_EQ(log_.rowsPerStatement(table, marker), (std::vector<std::size_t>{100, 50}));
  EXPECT_EQ(Count("SELECT COUNT(DISTINCT id) FROM " + table + " WHERE score_id = ?", marker), 150);

  // The 120th record is too long for its column: refused before anything is written ...
  const std::string failing = "batch-" + common::NewUUID();
  markers_.push_back(failing);
  // Index 119 is the 120th record and falls in the second group, rows 101 to 150, so the first
  // group alone would have been acceptable.
  Answer bad = call("POST", "/zq-calculation-majors/batch", body(failing, 150, 119));
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.message(), "校验失败: kslx长度不能超过64个字符");
  EXPECT_EQ(Count(countSql, failing), 0);
  // ... and when the database refuses it (the mapper called without that check), the first
  // statement of 100 rows is undone as well.
  {
    auto rows = record::ListFromJson<modules::admissions::ZqCalculationMajor>(
        *record::ParseJson(body(failing, 150, 119)));
    ASSERT_TRUE(rows.ok());
    // The mapper is called directly here, so the test replaces the repeated "same" itself. That
    // leaves the long kslx as the reason for the refusal.
    for (auto& r : *rows) r.ID = common::NewUUID();
    const auto mapper = modules::admissions::ZqCalculationMajorMapper(*db_);
    // With 100 rows per statement, the first holds only good rows and the second holds the bad
    // one. The count of 0 afterwards shows that both run as one unit.
    EXPECT_FALSE(mapper.BatchCreate("", *rows, 100).ok());
    EXPECT_EQ(Count(countSql, failing), 0);
  }

  EXPECT_EQ(call("POST", "/zq-calculation-majors/batch", "[]").status, 200);
  EXPECT_EQ(call("POST", "/zq-calculation-majors/batch", R"({"a":1})").status, 400);

  // Batch delete takes the ids as one list; "batch" is not taken for an id.
  auto rs = db_->query("SELECT id FROM " + table + " WHERE score_id = ? LIMIT 120", {marker});
  ASSERT_TRUE(rs.ok());
  std::string ids = "[";
  // Builds a JSON array of strings by hand: `ids` starts as "[", so a length above 1 means an
  // entry is already there and a comma is needed first.
  for (const auto& row : rs->rows) ids += (ids.size() > 1 ? ",\"" : "\"") + *row[0] + "\"";
  ids += "]";
  Answer deleted = call("DELETE", "/zq-calculation-majors/batch", ids);
  EXPECT_EQ(deleted.status, 200);
  // 150 rows less the 120 listed ids leaves 30.
  EXPECT_EQ(Count(countSql, marker), 30);
  EXPECT_EQ(call("DELETE", "/zq-calculation-majors/batch", "[]").status, 200);
  // A single element that is not a string refuses the whole list, and the count below stays at 30.
  EXPECT_EQ(call("DELETE", "/zq-calculation-majors/batch", R"(["x",1])").status, 400);
  EXPECT_EQ(Count(countSql, marker), 30);
}

// The score intake writes calculation rows inside its own transaction: a rollback takes them.
TEST_F(AdmissionsTest, BatchCreateOnTheCallersTransaction) {
  const auto mapper = modules::admissions::ZqCalculationMajorMapper(*db_);
  const std::string marker = "tx-" + common::NewUUID();
  markers_.push_back(marker);
  std::vector<modules::admissions::ZqCalculationMajor> rows(3);
  for (auto& r : rows) {
    // This path goes straight to the mapper, so the caller supplies the ids.
    r.ID = common::NewUUID();
    r.ScoreID = marker;
  }
  {
    // The block ends the transaction object's life before the count below runs on db_.
    auto tx = db_->begin();
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(mapper.BatchCreateOn(*tx, "", rows, 2).ok());
    // Three rows in groups of 2 make statements of 2 and 1. This also proves the inserts did run,
    // so the final count of 0 comes from the rollback and not from nothing having been written.
    EXPECT_EQ(log_.rowsPerStatement("zq_calculation_major_2025_2", marker),
              (std::vector<std::size_t>{2, 1}));
    tx->rollback();
  }
  EXPECT_EQ(Count("SELECT COUNT(*) FROM zq_calculation_major_2025_2 WHERE score_id = ?", marker),
            0);
}

}  // namespace

namespace {

// A season year is four digits wherever it is written, as the yearly import requires: a year
// the engine compares as text would otherwise be stored and never read.
TEST_F(AdmissionsTest, AMalformedYearIsRefusedOnEveryWrite) {
  Answer created = call("POST", "/zq-history-enrolls", R"({"schoolCode":"Y1","year":"2024"})");
  ASSERT_EQ(created.status, 200);
  const std::string id = Str(created.data(), "id");
  forget("zq_history_major_enroll", id);
  const std::string path = "/zq-history-enrolls/" + id;
  // The same text is expected in all five cases. It says "year" even when the patch key is YEAR.
  const std::string refusal = "校验失败: year必须是四位数字的年份，如 2026";
  struct Case {
    const char* method;
    std::string path, body;
  };
  // Each value breaks the rule in its own way: four characters that are letters, too few digits, a
  // trailing dash, and full-width digits, which are four characters long but not the ASCII digits
  // 0 to 9.
  const std::vector<Case> cases = {
      {"POST", "/zq-history-enrolls", R"({"schoolCode":"Y2","year":"abcd"})"},
      {"PUT", path, R"({"schoolCode":"Y1","year":"24"})"},
      {"PATCH", path, R"({"year":"abcd"})"},
      {"PATCH", path, R"({"YEAR":"2024-"})"},
      {"POST", "/zq-history-enrolls/batch", R"([{"schoolCode":"Y3","year":"２０２４"}])"},
  };
  for (const auto& c : cases) {
    Answer refused = call(c.method, c.path, c.body);
    EXPECT_EQ(refused.status, 400) << c.method << " " << c.body;
    EXPECT_EQ(refused.message(), refusal) << c.body;
  }
  // The refused PUT and both refused patches left the stored year alone. The valid patch that
  // follows shows the check lets a proper year through.
  EXPECT_EQ(Str(call("GET", path).data(), "year"), "2024");
  EXPECT_EQ(call("PATCH", path, R"({"year":"2025"})").status, 200);
  EXPECT_EQ(Str(call("GET", path).data(), "year"), "2025");
}

}  // namespace
