// Exam provinces against the real MariaDB and Redis, through the score, list, explain, what-if
// and province endpoints served in-process: with season.home_province set a score reads the
// plans, history and control lines of its own province (rows naming none are the home
// province's); without it, or without the exam_province columns, every row as before. Every
// test seeds rows under a professional category unique to the run and removes them afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "config/season.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/engine/candidate_selector.hpp"
#include "modules/engine/probability_pass.hpp"
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/score_simulate_controller.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/scores/province_catalog_controller.hpp"
#include "modules/scores/user_score_controller.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::admissions::ZqProvinceRule;
using modules::admissions::ZqSchoolMajor;
using record::JsonValue;

// Each test follows one path: it seeds rows under the run's own names, sets the home province,
// then sends a score to controllers that run in-process and compares the replies with
// probabilities worked out by hand. A save stores calculation rows under the score's id, which the
// tests read straight from the table; the list and explain requests that follow answer for the
// saved score of the user in the test header, so the save has to come first. The fixture owns the
// connections, the engine and the controllers, and its teardown deletes by the same run names the
// seeding used.
constexpr const char* kHome = "北京";
constexpr const char* kOther = "江苏";

// Stands in for the authentication guard: the user comes from a test header.
void TestLogin(web::Context& c) {
  common::LoginUser user;
  user.ID = c.header("X-Test-User");
  c.set(common::kLoginUserKey, user);
  c.next();
}

// The database as a schema without the exam_province columns would show it.
class WithoutProvinceColumns final : public db::Executor {
 public:
  // Holds a plain pointer without ownership, so the wrapped database has to outlive this object.
  explicit WithoutProvinceColumns(db::Executor& inner) : inner_(&inner) {}
  base::Result<db::ResultSet> query(std::string_view sql, const db::Args& args) override {
    return inner_->query(sql, args);
  }
  base::Result<std::uint64_t> exec(std::string_view sql, const db::Args& args) override {
    return inner_->exec(sql, args);
  }
  [[nodiscard]] bool hasIndex(std::string_view table, std::string_view index) const override {
    return inner_->hasIndex(table, index);
  }
  // The one answer that differs from the real database. Queries still run on the real tables,
  // where the province values remain, so a reader sees every row just when it asks here first and
  // drops its province condition.
  [[nodiscard]] bool hasColumn(std::string_view table, std::string_view column) const override {
    return column != "exam_province" && inner_->hasColumn(table, column);
  }

 private:
  db::Executor* inner_;
};

// An HTTP answer with its parsed JSON. The accessors return a fallback on a missing or mistyped
// value, so a bad answer shows up as a failed comparison and not as a null dereference.
struct Reply {
  int status = 0;
  std::string raw;
  JsonValue body;
  // Walks nested objects key by key and gives nullptr as soon as a step is missing or not an
  // object. A key that is present with a JSON null gives a non-null pointer, which lets a test
  // tell "answered as null" from "not answered". The pointer leads into body and is valid as long
  // as the Reply is.
  [[nodiscard]] const JsonValue* at(std::initializer_list<std::string_view> path) const {
    const JsonValue* v = &body;
    for (const auto key : path) {
      if (v == nullptr || !v->isObject()) return nullptr;
      v = v->find(key);
    }
    return v;
  }
  // Missing and non-string values both become "<absent>", which no expected text equals. Used as a
  // score id it matches no calculation row, so RowsOf then comes back empty.
  [[nodiscard]] std::string text(std::initializer_list<std::string_view> path) const {
    const auto* v = at(path);
    return v != nullptr && v->isString() ? v->asString() : "<absent>";
  }
  [[nodiscard]] std::optional<double> number(std::initializer_list<std::string_view> path) const {
    const auto* v = at(path);
    return v != nullptr && v->isNumber() ? std::optional(v->asDouble()) : std::nullopt;
  }
  // Returns a reference: into body when the array exists, otherwise to a shared empty vector. Keep
  // the Reply in a named variable while the result is in use.
  [[nodiscard]] const std::vector<JsonValue>& array(
      std::initializer_list<std::string_view> path) const {
    static const std::vector<JsonValue> none;
    const auto* v = at(path);
    return v != nullptr && v->isArray() ? v->asArray() : none;
  }
};

// Lets a failed assertion print the reply. The cut at 800 bytes keeps a long list readable and may
// fall inside a multi-byte character.
std::ostream& operator<<(std::ostream& out, const Reply& r) {
  return out << r.status << " " << r.raw.substr(0, 800);
}

std::string Text(const JsonValue* v) {
  return v != nullptr && v->isString() ? v->asString() : "<absent>";
}

// Keeps the order and the number of the elements, so callers can assert both; an element that is
// not a string becomes "<absent>" and is not dropped.
std::vector<std::string> Texts(const JsonValue* v) {
  std::vector<std::string> out;
  if (v != nullptr && v->isArray())
    for (const auto& item : v->asArray()) out.push_back(Text(&item));
  return out;
}

class ExamProvinceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before anything can fail: GoogleTest runs TearDown even after a fatal failure here,
    // and TearDown writes this copy back.
    savedConfig_ = config::AppConfig();
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    // Set once both connections answer. Until then db_ or redis_ may be null, and TearDown must
    // not touch them.
    open_ = true;
    // The suffix shared by the category, the school and the users of this run. The deletes in
    // TearDown match on these names, so a row seeded under any other school or category would stay
    // in the database.
    run_ = common::NewUUID().substr(0, 8);
    category_ = "测试省份-" + run_;
    school_ = "P" + run_;

    // One score service shared by the controllers that read the saved score. It is built on *db_
    // and *redis_, so both have to live as long as it does.
    auto scores = std::make_shared<const modules::scores::UserScoreService>(
        modules::scores::NewUserScoreService(*db_, *redis_));
    auto api = engine_.group("/api", {TestLogin});
    // Generic because each factory returns its own controller type. The routes are registered
    // before the pointer is moved away, and shared_ptr<void> still remembers the right deleter, so
    // one vector can own them all.
    const auto keep = [&api, this](auto controller) {
      controller->RegisterRoutes(api);
      controllers_.push_back(std::shared_ptr<void>(std::move(controller)));
    };
    keep(modules::scores::NewUserScoreController(*db_, scores));
    keep(modules::recommend::NewUserMajorController(*db_, scores));
    keep(modules::recommend::NewMajorExplainController(*db_, scores));
    keep(modules::recommend::NewScoreSimulateController(*db_));
    keep(modules::scores::NewProvinceCatalogController(*db_));
  }

  void TearDown() override {
    // Comes before the open_ check because the configuration is shared by the whole process: a
    // home province left behind would change the tests that run next, even when this one failed to
    // connect.
    config::SetAppConfig(savedConfig_);
    if (!open_) return;
    auto& db = *db_;
    (void)db.exec("DELETE FROM zq_calculation_major_2025_2 WHERE school_code = ?", {school_});
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code = ?", {school_});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE school_code = ?", {school_});
    (void)db.exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                  {category_});
    // The rule table may not exist in this database, so its rows are deleted only if it is there.
    // The rules seeded here carry the run's category, whatever province they name.
    if (modules::admissions::ProvinceRuleMapper::Available(db))
      (void)db.exec("DELETE FROM zq_province_rule WHERE major_type = ?", {category_});
    for (const auto& user : users_) {
      (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {user});
      (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);
    }
  }

  // Provinces on with this home province; empty: off.
  void SetHome(const std::string& province) {
    // Starts from the saved configuration, not the current one, so a second call replaces the
    // first, and the season's years stay those the rows were seeded with.
    auto cfg = savedConfig_;
    cfg.Season.HomeProvince = province;
    config::SetAppConfig(cfg);
  }

  // True only if plans, history and control lines all have the column; with one of them missing,
  // the tests that separate provinces skip.
  [[nodiscard]] bool HasProvinceColumns() const {
    for (auto table : {ZqSchoolMajor::TableName(), ZqHistoryMajorEnroll::TableName(),
                       ZqHistoryScoreControlLine::TableName()})
      if (!db_->hasColumn(table, "exam_province")) return false;
    return true;
  }

  // Also registers the name for TearDown, which removes the score rows and the Redis entry of the
  // users listed here. "home" in run 1a2b3c4d becomes "home-1a2b3c4d".
  std::string User(const std::string& name) {
    users_.push_back(name + "-" + run_);
    return users_.back();
  }

  // ---- seeding ----

  // A plan of the run's school and category (文科, 本科, 文过专排) in `province`; nullopt:
  // exam_province NULL.
  void SeedPlan(const std::string& code, const std::string& name, const std::string& enrollment,
                std::optional<std::string> province, const std::string& category = {},
                const std::string& batch = "本科") {
    ZqSchoolMajor m;
    // Built from the enrolment code, so each plan of a test needs a code of its own; the UPDATE
    // below also finds its row by this id.
    m.ID = run_ + "-" + enrollment;
    m.SchoolCode = school_;
    m.MajorCode = code;
    m.MajorName = name;
    m.EnrollmentCode = enrollment;
    m.MajorType = category.empty() ? category_ : category;
    m.Category = "文科";
    m.Batch = batch;
    m.State = "1";
    m.PlanNum = 2;
    m.PrivateRulesEnrollProbability = "文过专排";
    m.RulesEnrollProbability = "文过专排";
    // A plan without a province is first stored with the empty string and turned into NULL by the
    // UPDATE that follows, so both spellings of "no province" can be seeded.
    m.ExamProvince = province.value_or("");
    ASSERT_TRUE(db::Insert(*db_, ZqSchoolMajor::TableName(), m).ok());
    // Without the column the UPDATE would be an SQL error, so it is skipped and the plan stays
    // like any other row.
    if (!province && db_->hasColumn(ZqSchoolMajor::TableName(), "exam_province")) {
      ASSERT_TRUE(
          db_->exec("UPDATE zq_school_major SET exam_province = NULL WHERE id = ?", {m.ID}).ok());
    }
  }
  void SeedHistory(const std::string& name, const std::string& year, double admission,
                   double control, const std::string& province, const std::string& batch = "本科") {
    ZqHistoryMajorEnroll h;
    h.ID = common::NewUUID();
    h.SchoolCode = school_;
    h.MajorName = name;
    h.MajorType = category_;
    h.Category = "文科";
    h.Batch = batch;
    h.Year = year;
    h.AdmissionLine = admission;
    h.ControlLine = control;
    // The expression gives the cultural score weight 0 and the professional score weight 1, so
    // these lines are compared with the student's 228, not with the 480.
    h.ProbabilityOperator = "文*0+专*1";
    h.RulesEnrollProbability = "文过专排";
    h.ExamProvince = province;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryMajorEnroll::TableName(), h).ok());
  }
  // The default year is read from the configuration at each call. It has to be the control line
  // year in force when the score is saved, or the line is not this year's.
  void SeedControlLine(double cultural, double special, const std::string& province,
                       const std::string& year = config::ControlLineYear(),
                       const std::string& batch = "本科") {
    ZqHistoryScoreControlLine l;
    l.ID = common::NewUUID();
    l.Year = year;
    l.ProfessionalCategory = category_;
    l.Category = "文科";
    l.Batch = batch;
    l.CulturalScore = cultural;
    l.SpecialScore = special;
    l.ExamProvince = province;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryScoreControlLine::TableName(), l).ok());
  }

  // One school recruiting for 美术学 in the home province (rows without a province) and in
  // 江苏, each with its own history and control line; one plan more for the home province
  // with a NULL province, one naming it, and a 专科 plan of 浙江 with history but no line of
  // 浙江 (the home province has a 专科 line). The student 480/228 gets 60 in the home province
  // (line 200, history margins 40 and 30) and 45 in 江苏 (line 180, margins 90 and 70).
  void SeedTwoProvinces() {
    const auto years = config::HistoryYears();
    // Two years are needed for the average margins below; years[0] and years[1] would otherwise be
    // read past the end.
    ASSERT_GE(years.size(), 2u);
    // Both plans share the school, the major code and the name, and differ in enrolment code and
    // province. A lookup that forgets the province therefore mixes them, which the expected
    // numbers reveal.
    SeedPlan("M-art", "美术学", "E-home", "");
    SeedPlan("M-art", "美术学", "E-js", kOther);
    SeedPlan("M-null", "设计学", "E-null", std::nullopt);
    SeedPlan("M-named", "动画", "E-named", kHome);
    SeedPlan("M-zj", "书法学", "E-zj", "浙江", {}, "专科");
    // Margins 240 − 200 = 40 and 230 − 200 = 30, 35 on average. The student stands 228 − 200 = 28
    // over this year's line: 28 / 35 × 75 = 60.
    SeedHistory("美术学", years[0], 240, 200, "");
    SeedHistory("美术学", years[1], 230, 200, "");
    // Margins 270 − 180 = 90 and 250 − 180 = 70, 80 on average. The student stands 228 − 180 = 48
    // over the line: 48 / 80 × 75 = 45.
    SeedHistory("美术学", years[0], 270, 180, kOther);
    SeedHistory("美术学", years[1], 250, 180, kOther);
    // This history is there so that a probability of 0 for 浙江 can be put down to its missing
    // control line and not to missing history.
    SeedHistory("书法学", years[0], 240, 200, "浙江", "专科");
    SeedHistory("书法学", years[1], 230, 200, "浙江", "专科");
    SeedControlLine(430, 200, "");
    SeedControlLine(400, 180, kOther);
    // The bait for the 浙江 plan of the same batch: the student's 228 is well above 150, so
    // borrowing this line would give a probability above 0.
    SeedControlLine(300, 150, "", config::ControlLineYear(), "专科");
  }

  // ---- requests ----

  Reply Send(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = {}) {
    web::Request req;
    req.method = method;
    req.target = target;
    req.headers = {{"X-Test-User", user}, {"Content-Type", "application/json"}};
    req.body = body;
    req.peerIp = "127.0.0.1";
    const auto resp = engine_.serve(std::move(req));
    Reply reply;
    // A handler that sets no status leaves 0, which is counted as 200.
    reply.status = resp.status == 0 ? 200 : resp.status;
    reply.raw = resp.body;
    // A body that is not JSON leaves the default value, so the accessors answer with their
    // fallbacks while raw keeps the text for the failure message.
    if (auto parsed = record::ParseJson(resp.body)) reply.body = std::move(*parsed);
    return reply;
  }

  [[nodiscard]] std::string ScoreBody(const std::string& province,
                                      const std::string& category = {}) const {
    // The category and province are pasted in without escaping, so they must hold no quotes or
    // backslashes. The marks are the same for every student, so results differ by province or
    // category alone.
    return R"({"CognitioPolyclinic":"文科","SubjectList":["历史","地理"],"ProfessionalCategory":")" +
           (category.empty() ? category_ : category) +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":228,"CulturalScore":480,"EnglishScore":100,"ChineseScore":100,)"
           R"("Province":")" +
           province + R"("})";
  }

  Reply Save(const std::string& user, const std::string& province,
             const std::string& category = {}) {
    return Send(user, "POST", "/api/user/score/save-score", ScoreBody(province, category));
  }

  // Enrolment code -> probability of the calculation rows of a score.
  std::map<std::string, double> RowsOf(const std::string& scoreID) {
    // Reads the stored rows directly, without the list endpoint in between. The map is keyed by
    // enrolment code, so it relies on the plans of a test having distinct codes.
    std::map<std::string, double> rows;
    auto rs = db_->query(
        "SELECT enrollment_code, enroll_probability FROM zq_calculation_major_2025_2 "
        "WHERE score_id = ?",
        {scoreID});
    EXPECT_TRUE(rs.ok()) << rs.error().message;
    // The failed expectation is already recorded; returning here avoids reading rows from a failed
    // result.
    if (!rs) return rows;
    // A NULL probability becomes -1, a value no test expects.
    for (const auto& r : rs->rows) rows[r[0].value_or("")] = std::stod(r[1].value_or("-1"));
    return rows;
  }

  // The enrolment codes of the rows of a list answer, sorted.
  static std::vector<std::string> Codes(const std::vector<JsonValue>& items) {
    std::vector<std::string> out;
    for (const auto& row : items) out.push_back(Text(row.find("enrollmentCode")));
    // Sorted so that tests compare which plans are listed, independent of the ranking the endpoint
    // applies.
    std::sort(out.begin(), out.end());
    return out;
  }

  config::AppConfigRecord savedConfig_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  std::string category_;
  std::string school_;
  std::vector<std::string> users_;
  web::Engine engine_;
  // Declared after the connections and the engine, so the controllers are destroyed first, while
  // what they refer to still exists.
  std::vector<std::shared_ptr<void>> controllers_;
};

TEST_F(ExamProvinceTest, EachProvinceReadsItsOwnPlansHistoryAndControlLines) {
  // Checked before seeding: without the columns the provinces cannot be told apart and the
  // expected row counts would not hold.
  if (!HasProvinceColumns()) GTEST_SKIP() << "the database has no exam_province columns";
  SeedTwoProvinces();
  SetHome(kHome);

  const auto home = User("home");
  const auto saved = Save(home, kHome);
  ASSERT_EQ(saved.status, 200) << saved;
  // The home province: the rows without a province (empty or NULL) and those naming it.
  const auto homeRows = RowsOf(saved.text({"data", "id"}));
  // Three of the five seeded plans: one with an empty province, one with NULL and one naming 北京.
  // Those of 江苏 and 浙江 stay out.
  EXPECT_EQ(homeRows.size(), 3u);
  EXPECT_TRUE(homeRows.contains("E-home") && homeRows.contains("E-null") &&
              homeRows.contains("E-named"));
  EXPECT_DOUBLE_EQ(homeRows.at("E-home"), 60) << "the home province's history and line only";

  const auto other = User("other");
  const auto savedOther = Save(other, kOther);
  ASSERT_EQ(savedOther.status, 200) << savedOther;
  const auto otherRows = RowsOf(savedOther.text({"data", "id"}));
  ASSERT_EQ(otherRows.size(), 1u);
  EXPECT_DOUBLE_EQ(otherRows.at("E-js"), 45) << "江苏's history and line only";
  // A province without this year's lines gets none of another province's.
  const auto third = Save(User("third"), "浙江");
  ASSERT_EQ(third.status, 200) << third;
  const auto thirdRows = RowsOf(third.text({"data", "id"}));
  ASSERT_EQ(thirdRows.size(), 1u);
  // The plan itself is still stored; having no control line of its own lowers its probability to 0
  // and does not drop the row.
  EXPECT_DOUBLE_EQ(thirdRows.at("E-zj"), 0) << "another province's line was used";

  // The list shows each province's own history years of the shared major.
  const auto years = config::HistoryYears();
  const auto list = Send(other, "GET", "/api/user/major/list?size=10");
  ASSERT_EQ(list.status, 200) << list;
  const auto& items = list.array({"data", "list", "items"});
  ASSERT_EQ(Codes(items), std::vector<std::string>{"E-js"}) << list;
  const auto* history = items[0].find("historyMajorEnrollMap");
  ASSERT_TRUE(history != nullptr && history->find(years[0]) != nullptr) << list;
  // The home province has history for the same school, major name and year with 240 over 200, so
  // 270 over 180 proves the province was part of the lookup.
  EXPECT_EQ(history->find(years[0])->find("admissionLine")->asDouble(), 270);
  EXPECT_EQ(history->find(years[0])->find("controlLine")->asDouble(), 180);
  const auto homeList = Send(home, "GET", "/api/user/major/list?size=10");
  ASSERT_EQ(homeList.status, 200) << homeList;
  for (const auto& row : homeList.array({"data", "list", "items"}))
    if (Text(row.find("enrollmentCode")) == "E-home") {
      EXPECT_EQ(
          row.find("historyMajorEnrollMap")->find(years[0])->find("admissionLine")->asDouble(),
          240);
    }

  // Explain reruns the selection and the pass of the score's province.
  const auto explained = Send(
      other, "GET",
      "/api/user/major/explain?schoolCode=" + school_ + "&majorCode=M-art&enrollmentCode=E-js");
  ASSERT_EQ(explained.status, 200) << explained;
  // Must equal the probability stored by the save, 45, although explain is a separate request.
  EXPECT_EQ(explained.number({"data", "enrollProbability"}), 45) << explained;
  EXPECT_EQ(explained.number({"data", "controlLines", "professionalScore"}), 180) << explained;
  EXPECT_EQ(explained.array({"data", "years"}).size(), 2u) << explained;

  // The what-if reads like a save of its province, history included.
  const auto simulated = Send(other, "POST", "/api/user/score/simulate?size=10", ScoreBody(kOther));
  ASSERT_EQ(simulated.status, 200) << simulated;
  const auto& whatIf = simulated.array({"data", "items"});
  ASSERT_EQ(Codes(whatIf), std::vector<std::string>{"E-js"}) << simulated;
  // The same score sent without saving gives the same 45 as the stored row, so the what-if and the
  // save agree.
  EXPECT_EQ(whatIf[0].find("enrollProbability")->asDouble(), 45);
  EXPECT_EQ(
      whatIf[0].find("historyMajorEnrollMap")->find(years[1])->find("admissionLine")->asDouble(),
      250);
  const auto simulatedHome =
      Send(home, "POST", "/api/user/score/simulate?size=10", ScoreBody(kHome));
  ASSERT_EQ(simulatedHome.status, 200) << simulatedHome;
  EXPECT_EQ(Codes(simulatedHome.array({"data", "items"})),
            (std::vector<std::string>{"E-home", "E-named", "E-null"}));
}

TEST_F(ExamProvinceTest, ProvincesOffEveryScoreReadsEveryRow) {
  // No skip here: with provinces off the columns are not needed, so this holds on either schema.
  SeedTwoProvinces();
  SetHome("");
  // The home province, another one with plans, and a name that no row carries must all give the
  // same result.
  for (const std::string& province : {std::string(kHome), std::string(kOther), "P" + run_}) {
    // The size is read before User() adds the name, so the users are off-0, off-1 and off-2, and
    // each has its own score.
    const auto user = User("off-" + std::to_string(users_.size()));
    const auto saved = Save(user, province);
    ASSERT_EQ(saved.status, 200) << saved;
    const auto rows = RowsOf(saved.text({"data", "id"}));
    EXPECT_EQ(rows.size(), 5u) << province;
    const auto list = Send(user, "GET", "/api/user/major/list?size=10");
    const auto* notice = list.at({"data", "list", "notice"});
    // The key has to be present with a null value; a missing key fails as well.
    EXPECT_TRUE(notice != nullptr && notice->isNull()) << list;
  }
  const auto provinces = Send(User("reader"), "GET", "/api/user/provinces");
  ASSERT_EQ(provinces.status, 200) << provinces;
  EXPECT_TRUE(provinces.array({"data", "items"}).empty()) << provinces;
  EXPECT_EQ(provinces.number({"data", "total"}), 0);
}

TEST_F(ExamProvinceTest, WithoutTheColumnsProvincesOnReadEveryRow) {
  SeedTwoProvinces();
  SetHome(kHome);
  // The controllers are bound to the real database, so this test calls the selector and the pass
  // directly and hands them the wrapper.
  WithoutProvinceColumns given(*db_);
  // The score names 江苏 on purpose: if the province still counted, one candidate would be left, not
  // five.
  const modules::engine::StudentScore score{category_, "文科", 480, 228, 100, kOther};
  const auto candidates = modules::engine::CandidateSelector().Select(given, score);
  ASSERT_TRUE(candidates.ok()) << candidates.error().message;
  EXPECT_EQ(candidates->size(), 5u);
  const auto lines = modules::engine::ProbabilityPass().ReadControlLines(given, score);
  ASSERT_TRUE(lines.ok()) << lines.error().message;
  // 本科 (whichever province's line came last) and the home province's 专科.
  EXPECT_EQ(lines->size(), 2u);
}

TEST_F(ExamProvinceTest, AProvinceWithoutPlansSavesAndItsListAndFiltersSaySo) {
  if (!HasProvinceColumns()) GTEST_SKIP() << "the database has no exam_province columns";
  SeedTwoProvinces();
  SetHome(kHome);

  const auto user = User("nowhere");
  const auto saved = Save(user, "P" + run_);  // a province no row names
  ASSERT_EQ(saved.status, 200) << saved;
  // Saving succeeds with no calculation rows; that there are no plans is told later, by the notice
  // of the list and the filters.
  EXPECT_TRUE(RowsOf(saved.text({"data", "id"})).empty());
  const auto list = Send(user, "GET", "/api/user/major/list");
  ASSERT_EQ(list.status, 200) << list;
  EXPECT_EQ(list.text({"data", "list", "notice"}), "该省份暂无招生计划数据") << list;
  EXPECT_EQ(list.number({"data", "total"}), 0);
  const auto filters = Send(user, "GET", "/api/user/major/filters");
  ASSERT_EQ(filters.status, 200) << filters;
  EXPECT_EQ(filters.text({"data", "notice"}), "该省份暂无招生计划数据") << filters;

  // A province with plans, none of the score's category: the category's notice.
  const auto other = User("other");
  // 江苏 has a plan, but none in this category, so the notice must blame the category and not the
  // province.
  ASSERT_EQ(Save(other, kOther, "无计划-" + run_).status, 200);
  const auto otherList = Send(other, "GET", "/api/user/major/list");
  EXPECT_EQ(otherList.text({"data", "list", "notice"}), "当前没有该专业类别的招生计划")
      << otherList;
  const auto otherFilters = Send(other, "GET", "/api/user/major/filters");
  EXPECT_EQ(otherFilters.text({"data", "notice"}), "当前没有该专业类别的招生计划") << otherFilters;
}

TEST_F(ExamProvinceTest, ProvincesListsNamesTrackSystemsCategoriesAndYears) {
  if (!HasProvinceColumns()) GTEST_SKIP() << "the database has no exam_province columns";
  // Province names of the run's own, so rows of other runs cannot mix in; only the home
  // province gathers every row without a province.
  const std::string home = "甲" + run_;
  const std::string ruled = "乙" + run_;
  const std::string old = "丙" + run_;
  const std::string season = config::ControlLineYear();
  // With a season of 2026 the two years are 2025 and 2023; the gap keeps the older year apart from
  // last year's rows.
  const std::string lastYear = std::to_string(std::stoi(season) - 1);
  const std::string olderYear = std::to_string(std::stoi(season) - 3);
  SeedPlan("M-1", "美术学", "E-1", "", category_);
  // 音乐类 is seeded twice for this province, here and with E-4, so the expected two categories also
  // show that duplicates are merged.
  SeedPlan("M-2", "音乐学", "E-2", ruled, "音乐类-" + run_);
  SeedPlan("M-3", "美术学", "E-3", ruled, category_);
  SeedPlan("M-4", "舞蹈学", "E-4", ruled, "音乐类-" + run_);
  SeedHistory("美术学", lastYear, 240, 200, ruled);
  // Stored without a province, so this year has to appear under whichever province is the home
  // one.
  SeedHistory("美术学", olderYear, 240, 200, "");
  SeedControlLine(300, 100, old, olderYear);  // a province with a control line alone
  const bool rules = modules::admissions::ProvinceRuleMapper::Available(*db_);
  if (rules) {
    const auto rule = [this](const std::string& province, const std::string& year,
                             const std::string& track) {
      ZqProvinceRule r;
      r.ID = common::NewUUID();
      r.Province = province;
      r.Year = year;
      r.MajorType = category_;
      r.TrackSystem = track;
      ASSERT_TRUE(db::Insert(*db_, ZqProvinceRule::TableName(), r).ok());
    };
    rule(ruled, season, "3+1+2");
    rule(old, lastYear, "3+3");  // not the season's: the province keeps 文理
  }
  SetHome(home);

  const auto answer = Send(User("reader"), "GET", "/api/user/provinces");
  ASSERT_EQ(answer.status, 200) << answer;
  const auto& items = answer.array({"data", "items"});
  ASSERT_EQ(answer.number({"data", "total"}), static_cast<double>(items.size()));
  // At least, not exactly, three: the database may hold rows of other provinces, so the items are
  // looked up by name below.
  ASSERT_GE(items.size(), 3u) << answer;
  EXPECT_EQ(Text(items[0].find("name")), home) << "the home province comes first";
  const auto homeCategories = Texts(items[0].find("categories"));
  // Searched for, not compared as a whole, because the home province also collects the rows
  // without a province that this run did not seed.
  EXPECT_NE(std::find(homeCategories.begin(), homeCategories.end(), category_),
            homeCategories.end());
  const auto homeYears = Texts(items[0].find("years"));
  // Ascending order read from the back means descending from the front.
  EXPECT_TRUE(std::is_sorted(homeYears.rbegin(), homeYears.rend())) << "newest first";
  for (const auto& year : {season, olderYear})
    EXPECT_NE(std::find(homeYears.begin(), homeYears.end(), year), homeYears.end()) << year;

  // Returns a pointer into the answer, or nullptr when the province is not listed, which the
  // callers assert on first.
  const auto find = [&items](const std::string& name) -> const JsonValue* {
    for (const auto& item : items)
      if (Text(item.find("name")) == name) return &item;
    return nullptr;
  };
  const auto* ruledItem = find(ruled);
  ASSERT_NE(ruledItem, nullptr) << answer;
  // Without the rule table no rule could be seeded, and the province falls back to 文理.
  EXPECT_EQ(Text(ruledItem->find("trackSystem")), rules ? "3+1+2" : "文理");
  std::vector<std::string> categories = {category_, "音乐类-" + run_};
  // Sorted in code because the endpoint's order is by bytes, which need not be the order the names
  // are written in here.
  std::sort(categories.begin(), categories.end());
  EXPECT_EQ(Texts(ruledItem->find("categories")), categories);
  // Last year comes from the history row. The season is expected even when no rule could be
  // stored, so it has to come from the plans, which carry no year themselves.
  EXPECT_EQ(Texts(ruledItem->find("years")), (std::vector<std::string>{season, lastYear}));
  const auto* oldItem = find(old);
  ASSERT_NE(oldItem, nullptr) << answer;
  EXPECT_EQ(Text(oldItem->find("trackSystem")), "文理");
  EXPECT_TRUE(Texts(oldItem->find("categories")).empty());
  // The rule seeded for last year does not add that year: the control line's year is the one
  // expected.
  EXPECT_EQ(Texts(oldItem->find("years")), std::vector<std::string>{olderYear});
}

}  // namespace
