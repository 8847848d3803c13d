// The explanation of a recommended major and the what-if list, against the real MariaDB and
// Redis through the endpoints served in-process: the explanation agrees with what the save
// stored, the what-if equals the saved list's first page and leaves nothing behind. Every test
// seeds admissions rows under a professional category and school codes unique to the run and
// removes them afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/engine/score_rules.hpp"
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/major_explainer.hpp"
#include "modules/recommend/score_simulate_controller.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/scores/user_score_controller.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::admissions::ZqSchoolMajor;
using record::JsonValue;

// Asked only for its columns. The SQL in TearDown and in the what-if snapshot spells the same
// table name out, so a rename has to reach those too.
constexpr const char* kCalcTable = "zq_calculation_major_2025_2";

// One answer of the served engine, kept both as text and as parsed JSON: the what-if test compares
// text byte for byte, the others read fields. A body that does not parse leaves only raw filled.
struct Reply {
  int status = 0;
  std::string raw;
  JsonValue body;
  [[nodiscard]] std::string message() const {
    const auto* m = body.find("message");
    return m != nullptr && m->isString() ? m->asString() : "";
  }
  // Dereferences the lookup, so call it only on an answer that carries "data"; the tests check the
  // status first. The reference points into this Reply: from a temporary one the value must be
  // copied, as `const auto implied = Explain(...).data()` does.
  [[nodiscard]] const JsonValue& data() const { return *body.find("data"); }
  // The text of "data" as the server wrote it (the envelope ends with it).
  [[nodiscard]] std::string rawData() const {
    // The marker is 7 characters long, and one more is taken off for the envelope's closing brace.
    // For {"code":200,"data":[1]} the marker is at 12 and the size is 23, so 23 - 12 - 8 = 3
    // characters remain: [1].
    const auto at = raw.find("\"data\":");
    return at == std::string::npos ? "" : raw.substr(at + 7, raw.size() - at - 8);
  }
};

// A missing, null or non-text field gives a marker instead of an empty string, so it cannot pass
// for a field that is really "". Two null fields compare equal this way, which is how the band of
// an unassessed major matches in the list and in the explanation.
std::string Str(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isString() ? m->asString() : "<absent>";
}
// -1 stands for a missing or non-numeric field, so a check for 0 fails when the field is not
// there.
double Num(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isNumber() ? m->asDouble() : -1;
}
// True only for a field that is present with the value null; a field left out gives false.
// Expecting null therefore also requires the server to write the key.
bool IsNull(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isNull();
}

// A list answer with its probabilities rounded to one decimal and its scores to two, as a what-if
// writes them.
std::string RoundedForPeople(const std::string& json) {
  std::string out;
  // The raw string needs its own delimiter because the pattern itself contains a parenthesis
  // followed by a quote. A null value does not match and is copied as it stands.
  const std::regex number(R"re("(enrollProbability|studentScore)":(-?[0-9.eE+-]+))re");
  auto last = json.cbegin();
  for (std::sregex_iterator it(json.begin(), json.end(), number), end; it != end; ++it) {
    // Copies the untouched text between the previous number and this one; last always stands just
    // behind what has been written out.
    out.append(last, json.cbegin() + it->position());
    const bool probability = (*it)[1] == "enrollProbability";
    out += "\"" + (*it)[1].str() + "\":";
    // A probability of 61.26 becomes 61.3 and a score of 228.456 becomes 228.46. The number goes
    // through the JSON number writer rather than a stream because the result is compared as text.
    record::AppendJsonNumber(
        out, modules::engine::round(std::stod((*it)[2].str()), probability ? 1 : 2));
    last = json.cbegin() + it->position() + it->length();
  }
  // The tail behind the last match, or the whole input when nothing matched.
  out.append(last, json.cend());
  return out;
}

// Bytes outside ASCII percent-encoded, as a client sends them in a query string.
std::string Encoded(const std::string& text) {
  // The separators & and = pass unchanged, so a whole query can be encoded in one call. 江 is the
  // bytes E6 B1 9F and comes out as %E6%B1%9F; a space becomes %20.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Plain char may be signed; without the cast a byte of a Chinese character could be negative,
    // pass the ASCII test and be sent raw.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x80 && byte != ' ') {
      out.push_back(ch);
    } else {
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

// A plan to seed: one rule style and what it should come to.
struct PlanSeed {
  // Also ends the plan's id and name, and its first character chooses the major's subcategory (see
  // Plan), so it has to be unique within a school.
  std::string key;  // major code suffix
  std::string rule;
  std::string op;
  std::string batch = "本科";
  std::string historyOp = "";  // empty: the plan's own expression (or the implied one)
  double englishLimit = 0;
  double culturalLimit = 0;
  double chineseLimit = 0;
  bool reasonExpected = false;  // a 0, a fixed or an unknown probability explains itself
};

// Serves the four controllers in-process against the test stores. Each test seeds its plans,
// control lines and history first, then saves a score through the endpoint, since the saved
// probabilities are worked out from the rows present at that moment.
class ExplainSimulateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase([](db::Options& o) {
      o.maxOpenConns = 8;
      o.maxIdleConns = 4;
    });
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    // Set only once both stores have answered. A fatal failure above skips the test body, but
    // gtest still runs TearDown, which must then not touch a null db_.
    open_ = true;
    run_ = common::NewUUID().substr(0, 8);
    // A category of its own keeps the seeded plans and control lines apart from other rows in the
    // database, and lets TearDown delete the control lines by this name.
    category_ = "测试美术-" + run_;

    // Takes the place of the login check: whoever the X-Test-User header names is the logged-in
    // user, so one engine can serve several users in a test.
    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header("X-Test-User");
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    scores_ = modules::scores::NewUserScoreController(*db_, *redis_);
    majors_ = modules::recommend::NewUserMajorController(*db_, *redis_);
    explain_ = modules::recommend::NewMajorExplainController(*db_, *redis_);
    simulate_ = modules::recommend::NewScoreSimulateController(*db_);
    scores_->RegisterRoutes(api);
    majors_->RegisterRoutes(api);
    explain_->RegisterRoutes(api);
    simulate_->RegisterRoutes(api);
  }

  void TearDown() override {
    if (!open_) return;
    auto& db = *db_;
    // The calculated rows go first because they are found through the user's score rows; with the
    // scores deleted, the subquery would match nothing and leave them behind. Results are ignored
    // so that one failed delete does not stop the others.
    for (const auto& user : users_) {
      (void)db.exec(
          "DELETE FROM zq_calculation_major_2025_2 WHERE score_id IN "
          "(SELECT id FROM zq_user_score WHERE create_by = ?)",
          {user});
      (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {user});
      (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);
    }
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                  {category_});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_school WHERE id LIKE ?", {Code("%")});
  }

  // With run_ 1a2b3c4d, school s1 becomes X1a2b3c4ds1. Passing "%" gives the LIKE pattern for
  // everything of this run, which also covers the -child and -other ids, as they start with the
  // same code.
  [[nodiscard]] std::string Code(const std::string& school) const { return "X" + run_ + school; }
  // Registers the name for TearDown as well. A user id made up without this call would leave its
  // scores, calculated rows and cache entry behind.
  std::string User(const std::string& name) {
    users_.push_back(name + "-" + run_);
    return users_.back();
  }

  // ---- seeding ----

  void SeedControlLine(const std::string& batch, double cultural, double special,
                       const std::string& category = "") {
    // The line belongs to 2026, while the histories seeded by the tests are of 2025 and 2024. 文科
    // has to equal the CognitioPolyclinic of ScoreBody and the category of Plan.
    ZqHistoryScoreControlLine l;
    l.ID = common::NewUUID();
    l.Year = "2026";
    l.ProfessionalCategory = category.empty() ? category_ : category;
    l.Category = "文科";
    l.Batch = batch;
    l.CulturalScore = cultural;
    l.SpecialScore = special;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryScoreControlLine::TableName(), l).ok());
  }

  void SeedSchool(const std::string& school, const std::string& province, const std::string& nature,
                  int childRows = 1) {
    const std::string id = Code(school);
    ASSERT_TRUE(
        db_->exec("INSERT INTO zq_school (id, school_name, school_icon, province, school_nature, "
                  "institution_type) VALUES (?,?,?,?,?,?)",
                  {id, "学院" + school, "icon-" + school, province, nature, "艺术类"}));
    // Every child row carries the same school code, so looking a school up by code finds childRows
    // matches. With 2, the second leads to a school with another name and province, which would
    // show in the answer if the wrong row were taken.
    for (int i = 0; i < childRows; ++i) {
      // Later child rows name a school of their own: the list keeps the first.
      const std::string schoolId = i == 0 ? id : id + "-other" + std::to_string(i);
      // The first child row points at the school inserted above; each later one needs a school row
      // of its own.
      if (i > 0) {
        ASSERT_TRUE(db_->exec("INSERT INTO zq_school (id, school_name, province) VALUES (?,?,?)",
                              {schoolId, "别名学院" + school, "别处"}));
      }
      ASSERT_TRUE(db_->exec(
          "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
          {id + "-child" + std::to_string(i), schoolId, "学院" + school, id}));
    }
  }

  // Builds an open plan without inserting it, so that a test can change the rule, batch or
  // minimums before calling Seed. It has no rule or expression yet.
  ZqSchoolMajor Plan(const std::string& school, const std::string& key,
                     const std::string& majorType = "") const {
    ZqSchoolMajor m;
    m.ID = Code(school) + "-" + key;
    m.SchoolCode = Code(school);
    m.MajorCode = "M-" + key;
    m.MajorName = "专业-" + key;
    m.MajorType = majorType.empty() ? category_ : majorType;
    // Key x1 gives 子类-x, which the what-if test filters on. One byte is taken, so a key has to
    // start with an ASCII character.
    m.MajorTypeChild = "子类-" + key.substr(0, 1);
    m.Category = "文科";
    m.Batch = "本科";
    m.State = "1";
    m.EnrollmentCode = "01";
    m.PlanNum = 3;
    return m;
  }
  // An ASSERT works only in a function returning void and leaves just that function, so the
  // seeding helpers return nothing. Helpers that return a value use EXPECT or ADD_FAILURE instead.
  void Seed(ZqSchoolMajor m) { ASSERT_TRUE(db::Insert(*db_, ZqSchoolMajor::TableName(), m).ok()); }
  // Takes school, major, type, category and batch from the plan, so call it after those are final:
  // a batch changed later would no longer match its history. The year's margin is admission less
  // control, 240 - 200 = 40 for example.
  void SeedHistory(const ZqSchoolMajor& m, const std::string& year, double admission,
                   double control, const std::string& op) {
    ZqHistoryMajorEnroll h;
    h.ID = common::NewUUID();
    h.SchoolCode = m.SchoolCode;
    h.MajorName = m.MajorName;
    h.MajorCode = m.MajorCode;
    h.MajorType = m.MajorType;
    h.Category = m.Category;
    h.Batch = m.Batch;
    h.Year = year;
    h.EnrollNum = 7;
    h.AdmissionLine = admission;
    h.ControlLine = control;
    h.ProbabilityOperator = op;
    h.RulesEnrollProbability = "文过专排";
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryMajorEnroll::TableName(), h).ok());
  }

  // ---- requests ----

  Reply Send(const std::string& user, const std::string& method, const std::string& target,
             const std::string& body = {}) {
    // Goes straight into the engine without a socket. The target is used as given, so the caller
    // percent-encodes Chinese text with Encoded.
    web::Request req;
    req.method = method;
    req.target = target;
    req.headers = {{"X-Test-User", user}, {"Content-Type", "application/json"}};
    req.body = body;
    req.peerIp = "127.0.0.1";
    const auto resp = engine_.serve(std::move(req));
    Reply reply;
    // An answer whose status was left at 0 counts as 200.
    reply.status = resp.status == 0 ? 200 : resp.status;
    reply.raw = resp.body;
    if (auto parsed = record::ParseJson(resp.body)) reply.body = std::move(*parsed);
    return reply;
  }

  // The English 100 and Chinese 110 are fixed, and the plans with minimums rely on them: 120 in
  // English is missed, 100 in Chinese is met. std::to_string writes six decimals, so 480 appears
  // as 480.000000, the text WhatIfValidatesLikeSaving searches for.
  [[nodiscard]] std::string ScoreBody(double cultural, double professional,
                                      const std::string& category = "") const {
    // This category is sent with a child category and its score; the others send both empty.
    const bool performance = category == "表演类";
    return R"({"CognitioPolyclinic":"文科","SubjectList":["历史"],"ProfessionalCategory":")" +
           (category.empty() ? category_ : category) + R"(","ProfessionalCategoryChildren":)" +
           (performance ? R"(["服装表演"],"ProfessionalCategoryChildrenScore":{"服装表演":200},)"
                        : R"([],"ProfessionalCategoryChildrenScore":{},)") +
           R"("ProfessionalScore":)" + std::to_string(professional) + R"(,"CulturalScore":)" +
           std::to_string(cultural) +
           R"(,"EnglishScore":100,"ChineseScore":110,"Province":"北京"})";
  }

  // Leaving the enrolment code out drops the parameter entirely, which is how the test with two
  // codes reaches the ambiguous case.
  Reply Explain(const std::string& user, const std::string& school, const std::string& major,
                const std::string& enrollment = "") {
    std::string target =
        "/api/user/major/explain?schoolCode=" + Code(school) + "&majorCode=" + major;
    if (!enrollment.empty()) target += "&enrollmentCode=" + enrollment;
    return Send(user, "GET", target);
  }

  // The list's row of a major code, from one page holding every row.
  JsonValue ListRow(const std::string& user, const std::string& majorCode) {
    // The size has to cover all rows of the user's score: a major on a second page would be
    // reported as missing.
    const auto list = Send(user, "GET", "/api/user/major/list?size=100");
    EXPECT_EQ(list.status, 200) << list.message();
    const auto* items = list.data().find("list")->find("items");
    if (items != nullptr && items->isArray())
      for (const auto& row : items->asArray())
        if (Str(row, "majorCode") == majorCode) return row;
    ADD_FAILURE() << "no list row for " << majorCode;
    return {};
  }

  // -1 stands for a failed query, no row or a NULL, so it cannot be taken for a count of 0.
  std::int64_t Count(const std::string& sql, const db::Args& args) {
    auto rs = db_->query(sql, args);
    EXPECT_TRUE(rs.ok());
    return rs && !rs->rows.empty() && rs->rows[0][0] ? std::stoll(*rs->rows[0][0]) : -1;
  }

  // Members are destroyed in reverse order, so the controllers, which were built on *db_ and
  // *redis_, go before the two connections. Keep the stores declared first.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  std::string category_;
  std::vector<std::string> users_;
  web::Engine engine_;
  std::unique_ptr<modules::scores::UserScoreController> scores_;
  std::unique_ptr<modules::recommend::UserMajorController> majors_;
  std::unique_ptr<modules::recommend::MajorExplainController> explain_;
  std::unique_ptr<modules::recommend::ScoreSimulateController> simulate_;
};

// The plans of the test below whose probability the rules cannot assess, with the reason.
const std::map<std::string, std::string> kNotAssessed = {
    {"fixed", "fixed_value"},
    {"no-rule", "no_rule"},
    {"main-subject", "no_main_subject_score"},
    {"other-history", "no_history"},
};

// One plan per rule and per way the rules end, the student at 480/228 against the lines 430/200
// (本科) and 430/250 (本科A段): the explanation recomputes what the save stored.
TEST_F(ExplainSimulateTest, ExplanationAgreesWithTheStoredProbabilityForEveryRule) {
  // The student's 228 is above the first professional line and below the second, so moving a plan
  // to 本科A段 is enough to make it fall short.
  SeedControlLine("本科", 430, 200);
  SeedControlLine("本科A段", 430, 250);
  SeedSchool("s1", "江苏", "公办");
  // Fields left out keep the defaults of PlanSeed. The last flag is set for plans that must give a
  // reason: those in kNotAssessed, and those that come to a known 0 through a missed English
  // minimum or a control line above the score.
  const std::vector<PlanSeed> plans = {
      {"half", "文过专排", "文*0.5+专*0.5"},
      {"weighted", "文过专排", "文*0.3+专*0.7"},
      {"implied", "文过专排", "", "本科", "文*0+专*1"},
      {"pro", "专过文排", "文*1+专*0"},
      {"pro-implied", "专过文排", "", "本科", "文*1+专*0"},
      {"culture-line", "文线专排", "文*0+专*1"},
      {"combined", "综合分排序", "文*0.4+专*0.6"},
      {"fixed", "专业分排序", "", "本科", "", 0, 0, 0, true},
      {"no-rule", "", "", "本科", "文*0+专*1", 0, 0, 0, true},
      {"main-subject", "文过专排主科", "文*0+专*1", "本科", "", 0, 0, 0, true},
      {"english", "文过专排", "文*0+专*1", "本科", "", 120, 0, 0, true},
      {"chinese-only", "文过专排", "文*0+专*1", "本科", "", 0, 0, 100},  // not an engine test
      {"below-line", "文过专排", "文*0+专*1", "本科A段", "", 0, 0, 0, true},
      {"below-converted", "文线专排", "文*0+专*1", "本科A段", "", 0, 0, 0, true},
      {"other-history", "文过专排", "文*0+专*1", "本科", "文*0.5+专*0.5", 0, 0, 0, true},
  };
  for (const auto& p : plans) {
    auto m = Plan("s1", p.key);
    m.Batch = p.batch;
    m.PrivateRulesEnrollProbability = p.rule;
    m.PrivateProbabilityOperator = p.op;
    m.RulesEnrollProbability = p.rule;
    m.EnglishScoreLimitation = p.englishLimit;
    m.CulturalScoreLimitation = p.culturalLimit;
    m.ChineseScoreLimitation = p.chineseLimit;
    Seed(m);
    // A plan without an expression needs one from its history: "implied" has none itself, and its
    // two years supply 文*0+专*1. For "other-history" the two differ on purpose, so no year can be
    // used.
    const std::string op = p.historyOp.empty() ? p.op : p.historyOp;
    // The margins over the control line are 240 - 200 = 40 and 230 - 200 = 30, the average of 35
    // used in the worked figures below.
    SeedHistory(m, "2025", 240, 200, op);
    SeedHistory(m, "2024", 230, 200, op);
  }
  const auto user = User("explain");
  // Has to follow the seeding, as the list shows what this save stored while explain works the
  // result out again.
  const auto saved = Send(user, "POST", "/api/user/score/save-score", ScoreBody(480, 228));
  ASSERT_EQ(saved.status, 200) << saved.message();

  // The table may or may not have this column, and the expectations on the list's bands, reasons
  // and unknown count follow from it.
  const bool reasonsStored = db_->hasColumn(kCalcTable, "probability_reason");
  for (const auto& p : plans) {
    SCOPED_TRACE(p.key);
    const auto row = ListRow(user, "M-" + p.key);
    const auto reply = Explain(user, "s1", "M-" + p.key);
    ASSERT_EQ(reply.status, 200) << reply.message();
    const auto& e = reply.data();
    // Explain rounds for people; the list keeps the stored values.
    EXPECT_DOUBLE_EQ(Num(e, "enrollProbability"),
                     modules::engine::round(Num(row, "enrollProbability"), 1));
    EXPECT_DOUBLE_EQ(Num(e, "studentScore"), modules::engine::round(Num(row, "studentScore"), 2));
    EXPECT_EQ(Str(e, "majorName"), "专业-" + p.key);
    EXPECT_EQ(Str(e, "rule"), p.rule);
    // Without the column the list gives an unassessed major a band, while explain gives null, so
    // the two can be compared only when the column is there.
    if (reasonsStored) {
      EXPECT_EQ(Str(e, "band"), Str(row, "band"));
    }
    EXPECT_EQ(Str(e, "ruleUsed"), Str(row, "ruleUsed"));
    EXPECT_EQ(Str(e, "operatorUsed"), Str(row, "operatorUsed"));
    // This text is wider than probabilityReason: a plan with a missed English minimum has a reason
    // for its 0 but counts as assessed, so its probabilityReason stays null.
    EXPECT_EQ(IsNull(e, "reason"), !p.reasonExpected) << Str(e, "reason");
    // Fatal, because the next line reads the value as an array.
    ASSERT_TRUE(e.find("steps")->isArray());
    EXPECT_GE(e.find("steps")->asArray().size(), 2u);
    // Where the rules could not assess the major, the list and explain say why, the same way.
    // A table without the reason column (made before it) lists every row as known, as before;
    // explain, which reruns the rules, still says why.
    const auto unknown = kNotAssessed.find(p.key);
    const bool known = unknown == kNotAssessed.end();
    EXPECT_EQ(e.find("probabilityKnown")->asBool(), known);
    // Without the reason column the expected value is true for every row, even those explain calls
    // unknown.
    EXPECT_EQ(row.find("probabilityKnown")->asBool(), known || !reasonsStored);
    if (known) {
      EXPECT_TRUE(IsNull(e, "probabilityReason"));
      EXPECT_TRUE(IsNull(row, "probabilityReason"));
      // Holds for a known 0 too: only a probability that could not be assessed loses its band.
      EXPECT_FALSE(IsNull(row, "band"));
    } else {
      EXPECT_EQ(Str(e, "probabilityReason"), unknown->second);
      EXPECT_TRUE(IsNull(e, "band"));
      if (reasonsStored) {
        EXPECT_EQ(Str(row, "probabilityReason"), unknown->second);
        EXPECT_TRUE(IsNull(row, "band"));
      }
    }
    EXPECT_FALSE(Str(e, "summary").empty());
    ASSERT_TRUE(e.find("glossary")->isArray());
  }
  // The unknown ones are counted apart (the band counts keep them) and listed under 无法评估.
  const auto unknownList =
      Send(user, "GET", "/api/user/major/list?size=100&probability=" + Encoded("无法评估"));
  ASSERT_EQ(unknownList.status, 200) << unknownList.message();
  const auto& unknownPage = *unknownList.data().find("list");
  // Four plans are in kNotAssessed, so 4 are expected with the column and 0 without it.
  EXPECT_EQ(Num(*unknownPage.find("probCount"), "unknown"),
            reasonsStored ? static_cast<double>(kNotAssessed.size()) : 0);
  // Sets, because only which majors are listed matters here, not their order.
  std::set<std::string> listedUnknown;
  if (const auto* items = unknownPage.find("items"); items->isArray())  // null when empty
    for (const auto& row : items->asArray()) listedUnknown.insert(Str(row, "majorCode"));
  std::set<std::string> expectedUnknown;
  if (reasonsStored)
    for (const auto& [key, reason] : kNotAssessed) expectedUnknown.insert("M-" + key);
  EXPECT_EQ(listedUnknown, expectedUnknown);

  // The figures of a computed one: 228 over the converted line 200 against an average margin of
  // 35 (40 and 30) gives 28 / 35 * 75 = 60.
  const auto implied = Explain(user, "s1", "M-implied").data();
  // The plan was seeded with an empty expression, so this one can only come from its history rows.
  EXPECT_EQ(Str(implied, "operator"), "文*0+专*1");
  EXPECT_DOUBLE_EQ(Num(implied, "studentConvertedScore"), 228);
  EXPECT_DOUBLE_EQ(Num(implied, "enrollProbability"), 60);
  EXPECT_EQ(Str(implied, "band"), "可冲击");
  const auto& lines = *implied.find("controlLines");
  EXPECT_EQ(Str(lines, "batch"), "本科");
  EXPECT_DOUBLE_EQ(Num(lines, "convertedScore"), 200);
  const auto& years = implied.find("years")->asArray();
  ASSERT_EQ(years.size(), 2u);
  // The years come in ascending order, although 2025 was seeded before 2024.
  EXPECT_EQ(Str(years[0], "year"), "2024");
  EXPECT_DOUBLE_EQ(Num(years[0], "lineDifference"), 30);
  // 228 against the 2024 admission line of 230 gives -2; the line difference above is 230 - 200 =
  // 30.
  EXPECT_DOUBLE_EQ(Num(years[0], "scoreAgainstAdmissionLine"), -2);
  EXPECT_TRUE(years[0].find("used")->asBool());

  // A history year of another expression is shown but not used.
  const auto other = Explain(user, "s1", "M-other-history").data();
  for (const auto& y : other.find("years")->asArray()) EXPECT_FALSE(y.find("used")->asBool());

  // Each minimum of the plan, met or not.
  const struct {
    std::string key;
    std::string name;
    double required;
    double actual;
    bool met;
  } limits[] = {{"english", "外语成绩", 120, 100, false},
                {"chinese-only", "语文成绩", 100, 110, true}};
  for (const auto& l : limits) {
    SCOPED_TRACE(l.key);
    const auto e = Explain(user, "s1", "M-" + l.key).data();
    const auto& list = e.find("limits")->asArray();
    // Exactly one entry: the plan's other minimums are 0 and are not listed.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Str(list[0], "name"), l.name);
    EXPECT_DOUBLE_EQ(Num(list[0], "required"), l.required);
    EXPECT_DOUBLE_EQ(Num(list[0], "actual"), l.actual);
    EXPECT_EQ(list[0].find("met")->asBool(), l.met);
  }
}

TEST_F(ExplainSimulateTest, ExplanationRefusesWhatIsNotRecommendedOrAmbiguous) {
  SeedControlLine("本科", 430, 200);
  SeedSchool("s1", "江苏", "公办");
  auto first = Plan("s1", "twice");
  first.PrivateRulesEnrollProbability = "文过专排";
  Seed(first);
  // Copied after the rule is set, so the two plans differ only in id and enrolment code, and
  // school and major code alone cannot tell them apart.
  auto second = first;
  second.ID += "-b";
  second.EnrollmentCode = "02";
  Seed(second);
  auto closed = Plan("s1", "closed");
  closed.State = "0";
  Seed(closed);

  // Never saves a score, so explain stops at the missing active score before any major matters.
  const auto nobody = User("nobody");
  EXPECT_EQ(Explain(nobody, "s1", "M-twice").status, 500);
  EXPECT_EQ(Explain(nobody, "s1", "M-twice").message(), "未找到激活的成绩记录");

  const auto user = User("refuse");
  ASSERT_EQ(Send(user, "POST", "/api/user/score/save-score", ScoreBody(480, 228)).status, 200);
  // Whole query strings rather than calls to Explain, because two cases leave out a parameter
  // which that helper always sends. School s9 is never seeded.
  const struct {
    std::string target;
    int status;
    std::string message;
  } cases[] = {
      {"schoolCode=" + Code("s1") + "&majorCode=M-none", 404, "记录不存在"},
      {"schoolCode=" + Code("s1") + "&majorCode=M-closed", 404, "记录不存在"},
      {"schoolCode=" + Code("s9") + "&majorCode=M-twice", 404, "记录不存在"},
      {"schoolCode=" + Code("s1") + "&majorCode=M-twice&enrollmentCode=03", 404, "记录不存在"},
      {"majorCode=M-twice", 400, "参数错误: schoolCode"},
      {"schoolCode=" + Code("s1"), 400, "参数错误: majorCode"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const auto reply = Send(user, "GET", "/api/user/major/explain?" + c.target);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.message(), c.message);
  }
  // Two enrolment codes: the answer names both; either one then explains.
  const auto ambiguous = Explain(user, "s1", "M-twice");
  EXPECT_EQ(ambiguous.status, 400);
  EXPECT_NE(ambiguous.message().find("01, 02"), std::string::npos) << ambiguous.message();
  for (const std::string code : {"01", "02"}) {
    const auto reply = Explain(user, "s1", "M-twice", code);
    ASSERT_EQ(reply.status, 200) << reply.message();
    EXPECT_EQ(Str(reply.data(), "enrollmentCode"), code);
  }
}

// Performance has no probability model: the stored 0 is unknown, not "no chance".
TEST_F(ExplainSimulateTest, CategoriesWithoutAModelAreMarkedUnknown) {
  SeedSchool("p1", "上海", "公办");
  auto m = Plan("p1", "show", "表演类");
  // 表演类 is not unique to the run as category_ is, so the run id goes into the name and the keyword
  // search below finds this one plan.
  m.MajorName = "表演专业-" + run_;
  m.PrivateRulesEnrollProbability = "文过专排";
  m.PrivateProbabilityOperator = "文*0.5+专*0.5";
  Seed(m);
  const auto user = User("show");
  const auto body = ScoreBody(480, 228, "表演类");
  ASSERT_EQ(Send(user, "POST", "/api/user/score/save-score", body).status, 200);

  const auto reply = Explain(user, "p1", "M-show");
  ASSERT_EQ(reply.status, 200) << reply.message();
  const auto& e = reply.data();
  EXPECT_FALSE(e.find("probabilityKnown")->asBool());
  EXPECT_TRUE(IsNull(e, "band"));
  EXPECT_NE(Str(e, "reason").find("表演类"), std::string::npos);
  EXPECT_DOUBLE_EQ(Num(e, "enrollProbability"), 0);

  const auto what =
      Send(user, "POST", "/api/user/score/simulate?keyword=" + Encoded(m.MajorName), body);
  ASSERT_EQ(what.status, 200) << what.message();
  const auto& items = what.data().find("items")->asArray();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(items[0].find("probabilityKnown")->asBool());
  EXPECT_EQ(Str(items[0], "probabilityReason"), "category_without_model");
  EXPECT_EQ(Str(e, "probabilityReason"), "category_without_model");

  // Every row of such a score is unknown: counted so, and listed under 无法评估.
  const auto list = Send(user, "GET", "/api/user/major/list?probability=" + Encoded("无法评估"));
  ASSERT_EQ(list.status, 200) << list.message();
  const auto& page = *list.data().find("list");
  // Both numbers come from the same answer, so this holds however many rows the score has.
  EXPECT_EQ(Num(*page.find("probCount"), "unknown"), Num(page, "total"));
  EXPECT_EQ(page.find("items")->asArray().size(), 1u);
  EXPECT_EQ(Str(page.find("items")->asArray()[0], "probabilityReason"), "category_without_model");
  // A word the list does not know is refused, not ignored.
  const auto bad = Send(user, "GET", "/api/user/major/list?probability=" + Encoded("很稳"));
  EXPECT_EQ(bad.status, 400);
  EXPECT_EQ(bad.message(), "参数错误: probability");
}

// The what-if answers exactly what the list shows after saving the same score, under the list's
// filters and orders, and changes nothing on the way.
TEST_F(ExplainSimulateTest, WhatIfEqualsTheSavedFirstPageAndLeavesNoTrace) {
  SeedControlLine("本科", 430, 200);
  SeedSchool("a", "江苏", "公办", 2);  // two school-child rows: the list keeps the first
  SeedSchool("b", "浙江", "民办");
  SeedSchool("c", "江苏", "民办");
  // 24 plans over three schools, spread over the bands by their history margins.
  for (int i = 0; i < 24; ++i) {
    // Plans go to schools a, b and c in turn, eight each. Odd numbers get an x key and even ones a
    // y key, so the filters on school and on subcategory cut across each other.
    const std::string school = std::string(1, static_cast<char>('a' + i % 3));
    auto m = Plan(school, (i % 2 ? "x" : "y") + std::to_string(i));
    m.PrivateRulesEnrollProbability = "文过专排";
    m.PrivateProbabilityOperator = "文*0+专*1";
    // Runs through 1 to 11 and repeats: plans 0, 11 and 22 all get 1. Sorting by planNum therefore
    // meets ties, which the what-if and the list must break the same way.
    m.PlanNum = 1 + (i * 7) % 11;
    // Plans 0, 5, 10, 15 and 20 are in a batch for which no control line is seeded.
    m.Batch = i % 5 == 0 ? "本科提前批" : "本科";
    Seed(m);
    // The margins are 5 + 3i and 8 + 2i, averaging from 6.5 for plan 0 to 64 for plan 23. The
    // tried score stands 236 - 200 = 36 above the line, in the middle of that range.
    SeedHistory(m, "2025", 200 + 5 + i * 3, 200, "文*0+专*1");
    SeedHistory(m, "2024", 200 + 8 + i * 2, 200, "文*0+专*1");
  }
  const auto user = User("whatif");
  // The what-ifs need something to disturb: a different score is already saved, calculated and
  // active when they run.
  ASSERT_EQ(Send(user, "POST", "/api/user/score/save-score", ScoreBody(470, 210)).status, 200);

  const std::string cacheKey = modules::scores::kUserScoreKeyPrefix + user;
  // Everything a save could change: the user's score rows, the active one, the calculated rows of
  // the whole table, the score as served and its cache entry. The table is counted without a
  // filter so that rows under any other score id show up too.
  const auto before = [&] {
    return std::make_tuple(
        Count("SELECT COUNT(*) FROM zq_user_score WHERE create_by = ?", {user}),
        Count("SELECT COUNT(*) FROM zq_calculation_major_2025_2", {}),
        Count("SELECT COUNT(*) FROM zq_user_score WHERE create_by = ? AND state = '1'", {user}),
        Send(user, "GET", "/api/user/score/").rawData(), *redis_->get(cacheKey));
  };
  const auto start = before();

  const std::vector<std::string> queries = {
      "",
      "sort=planNum&order=asc",
      "sort=schoolCode&order=desc",
      "sort=probability&order=asc&size=7",
      "probability=可冲击",
      "province=江苏&schoolNature=民办",
      "keyword=学院b",
      "keyword=-x1",
      "batch=本科提前批",
      "majorTypeChild=子类-x",
      "size=500",
  };
  const std::string better = ScoreBody(500, 236);
  std::vector<std::string> whatIf;
  for (const auto& q : queries) {
    const auto reply = Send(user, "POST", "/api/user/score/simulate?" + Encoded(q), better);
    ASSERT_EQ(reply.status, 200) << q << ": " << reply.message();
    // The list's object, then the rank the score would have: none without a rank table.
    std::string data = reply.rawData();
    // Nothing here seeds a rank table for this run's category, so this tail is the same for every
    // query. It is cut off and the closing brace put back, which leaves the plain list object.
    const std::string rank = R"(,"ranking":0,"equivalentScores":{}})";
    // Fatal, since the cut below assumes this ending.
    ASSERT_TRUE(data.ends_with(rank))
        << data.substr(data.size() - std::min<std::size_t>(80, data.size()));
    whatIf.push_back(data.substr(0, data.size() - rank.size()) + "}");
  }
  // Has to be compared before the save below, which changes these values itself.
  EXPECT_EQ(before(), start);

  ASSERT_EQ(Send(user, "POST", "/api/user/score/save-score", better).status, 200);
  for (std::size_t i = 0; i < queries.size(); ++i) {
    SCOPED_TRACE(queries[i]);
    // The list is asked for the page size the what-if should have used: 20 when none is given, 7
    // as asked, and 100 where 500 was asked for.
    std::string size = "20";
    if (queries[i].find("size=7") != std::string::npos) size = "7";
    if (queries[i].find("size=500") != std::string::npos) size = "100";
    const auto list =
        Send(user, "GET", "/api/user/major/list?" + Encoded(queries[i]) + "&size=" + size);
    ASSERT_EQ(list.status, 200) << list.message();
    const auto& data = list.data();
    // The what-if rounds its figures for people; the list keeps what is stored.
    const std::string page = RoundedForPeople(list.rawData());
    // The trailing comma makes sure the list object ends exactly there and that the saved list's
    // further fields follow it.
    const std::string expected = "{\"list\":" + whatIf[i] + ",";
    EXPECT_EQ(page.substr(0, expected.size()), expected);
    // Keeps a query that matches nothing from passing as two equal empty pages.
    EXPECT_GT(Num(data, "total"), 0);
  }
}

// A what-if body is checked exactly like a save's: same status, same message.
TEST_F(ExplainSimulateTest, WhatIfValidatesLikeSaving) {
  const auto user = User("invalid");
  const std::string good = ScoreBody(480, 228);
  // The text to replace must occur in the body exactly as written, decimals included; otherwise
  // find returns npos and replace throws.
  const auto replace = [&good](const std::string& from, const std::string& to) {
    std::string body = good;
    body.replace(body.find(from), from.size(), to);
    return body;
  };
  // After two bodies that are not a JSON object, each entry changes one field of a valid body, so
  // a refusal can only come from that field.
  const std::vector<std::string> bodies = {
      "not json",
      "[]",
      replace(R"("CognitioPolyclinic":"文科")", R"("CognitioPolyclinic":"工科")"),
      replace(R"("CulturalScore":480.000000)", R"("CulturalScore":751)"),
      replace(R"("ProfessionalScore":228.000000)", R"("ProfessionalScore":-1)"),
      replace(R"("SubjectList":["历史"])", R"("SubjectList":["历史","物理"])"),
      replace(R"("Province":"北京")", R"("Province":"")"),
      replace(R"("ProfessionalCategoryChildrenScore":{})",
              R"("ProfessionalCategoryChildrenScore":{"服装表演":10})"),
  };
  for (const auto& body : bodies) {
    SCOPED_TRACE(body);
    const auto saved = Send(user, "POST", "/api/user/score/save-score", body);
    const auto tried = Send(user, "POST", "/api/user/score/simulate", body);
    // Fixes the status itself; comparing the two answers alone would also pass if both accepted
    // the body.
    EXPECT_EQ(saved.status, 400);
    EXPECT_EQ(tried.status, saved.status);
    EXPECT_EQ(tried.message(), saved.message());
  }
  // No refused body may leave a score row behind.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM zq_user_score WHERE create_by = ?", {user}), 0);
  // The body is valid here, so the message can only be about the query parameter.
  EXPECT_EQ(Send(user, "POST", "/api/user/score/simulate?sort=fame", good).message(),
            "参数错误: sort");
  EXPECT_EQ(Send(user, "POST", "/api/user/score/simulate?order=up", good).message(),
            "参数错误: order");
}

}  // namespace
