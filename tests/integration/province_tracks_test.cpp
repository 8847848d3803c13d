// Tracks, subject requirements and the composite score of an exam province, against the real
// MariaDB and Redis through the endpoints served in-process. Each test makes its own province
// (the home province while it runs), art categories and school codes, unique to the run, and
// removes them afterwards. Without the newer tables and columns only the test of the old
// behaviour runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/province_rule_mapper.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/recommend/major_eligibility_controller.hpp"
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/score_simulate_controller.hpp"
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

// Joined into SQL text by the clean-up and the two Stored helpers, since a table name cannot be
// bound as a statement parameter the way values are.
constexpr const char* kCalcTable = "zq_calculation_major_2025_2";

// One answer as the tests read it. Send fills it; a body that did not parse as JSON leaves `body`
// at its default, with the status still usable.
struct Reply {
  int status = 0;
  JsonValue body;
  [[nodiscard]] std::string message() const {
    const auto* m = body.find("message");
    return m != nullptr && m->isString() ? m->asString() : "";
  }
  // Dereferences what find returns, so the body must have a "data" member. That is why most tests
  // assert status 200 before they read from it.
  [[nodiscard]] const JsonValue& data() const { return *body.find("data"); }
};

// A missing member, or one that is not a string, gives "<absent>", so it cannot be mistaken for a
// text that is present but empty.
std::string Str(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isString() ? m->asString() : "<absent>";
}
// The fallback is -1 and not 0 because 0 is a real expectation here: a compositeScore of 0 must be
// present in the answer as 0, and a missing one fails the comparison.
double Num(const JsonValue& v, std::string_view key) {
  const auto* m = v.find(key);
  return m != nullptr && m->isNumber() ? m->asDouble() : -1;
}
// A missing member and an empty array both give an empty list. An element that is not a string
// becomes "?", so it still counts towards the length and shows up in a failed comparison.
std::vector<std::string> Texts(const JsonValue& v, std::string_view key) {
  std::vector<std::string> out;
  const auto* m = v.find(key);
  if (m != nullptr && m->isArray())
    for (const auto& item : m->asArray()) out.push_back(item.isString() ? item.asString() : "?");
  return out;
}

// Bytes outside ASCII percent-encoded, as a client sends them in a query string.
std::string Encoded(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    // Plain char may be signed. Without the cast a UTF-8 byte such as 0xE4 could be negative,
    // would pass the `< 0x80` test below and would go out raw.
    const auto byte = static_cast<unsigned char>(ch);
    // A space cannot stand in a request target, and '+' is commonly read as a space in a query, so
    // both are encoded although they are ASCII. Other ASCII bytes, '&' and '%' among them, pass
    // unchanged, so a text holding those does not belong here.
    if (byte < 0x80 && byte != ' ' && byte != '+') {
      out.push_back(ch);
    } else {
      // The high four bits give the first digit and the low four the second. 专 is the bytes E4 B8
      // 93 in UTF-8 and becomes %E4%B8%93.
      out += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return out;
}

// Serves the score, explain, eligibility and what-if endpoints from one in-process engine over the
// test MariaDB and Redis. A test seeds rows through the Seed helpers, sends requests as a user it
// got from User, and compares the answers with the rows stored behind them. Names carry `run_`,
// which is how TearDown finds what to delete.
class ProvinceTracksTest : public ::testing::Test {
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
    // Set only once both connections have answered. GoogleTest calls TearDown even after a fatal
    // failure in SetUp, and TearDown uses this flag to avoid touching a null `db_` or `redis_`.
    open_ = true;
    // Eight characters of a fresh UUID go into the names of the provinces, categories, schools and
    // users, so rows of different runs in the shared database stay apart.
    run_ = common::NewUUID().substr(0, 8);
    province_ = "测试省-" + run_;
    art_ = "测试美术-" + run_;
    speech_ = "测试播音-" + run_;
    // Must come before ProvincesOn, which builds its configuration from `saved_`; TearDown puts
    // this same copy back.
    saved_ = config::AppConfig();
    ProvincesOn();

    // Stands in for the login guard: the id in the X-Test-User header becomes the logged-in user,
    // so one engine can serve requests of several users. Without c.next() the request would not go
    // on to the endpoint.
    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header("X-Test-User");
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    scores_ = modules::scores::NewUserScoreController(*db_, *redis_);
    explain_ = modules::recommend::NewMajorExplainController(*db_, *redis_);
    eligibility_ = modules::recommend::NewMajorEligibilityController(*db_, *redis_);
    simulate_ = modules::recommend::NewScoreSimulateController(*db_);
    scores_->RegisterRoutes(api);
    explain_->RegisterRoutes(api);
    eligibility_->RegisterRoutes(api);
    simulate_->RegisterRoutes(api);
  }

  void TearDown() override {
    // Nothing was seeded and the configuration was not changed if SetUp stopped before this flag
    // was set.
    if (!open_) return;
    config::SetAppConfig(saved_);
    auto& db = *db_;
    // Calculation rows go before the scores: they are found through the score ids of the user, and
    // once the scores were deleted the subquery would match nothing and the rows would stay. The
    // cached score of the user is dropped as well. Results are ignored, so one failed delete does
    // not stop the rest.
    for (const auto& user : users_) {
      (void)db.exec(std::string("DELETE FROM ") + kCalcTable +
                        " WHERE score_id IN (SELECT id FROM zq_user_score WHERE create_by = ?)",
                    {user});
      (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {user});
      (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);
    }
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE school_code LIKE ?", {Code("%")});
    // Control lines carry neither a school code nor a province, so the category name, unique to
    // the run, is the only handle on them.
    for (const auto& category : {art_, speech_})
      (void)db.exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                    {category});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {Code("%")});
    (void)db.exec("DELETE FROM zq_school WHERE id LIKE ?", {Code("%")});
    // The table is optional, so it is checked first. Matching on the ending covers the home
    // province and also the extra province a test names itself, as long as that name ends in
    // `run_`.
    if (modules::admissions::ProvinceRuleMapper::Available(db))
      (void)db.exec("DELETE FROM zq_province_rule WHERE province LIKE ?", {"%" + run_});
  }

  // The newer data the tests of the new behaviour need.
  [[nodiscard]] bool HasProvinceData() const {
    // Three separate schema additions: the rule table, the requirement column of the plans and the
    // composite column of the scores. Tests of the new behaviour skip unless all three are there.
    return modules::admissions::ProvinceRuleMapper::Available(*db_) &&
           db_->hasColumn("zq_school_major", "subject_requirement") &&
           db_->hasColumn("zq_user_score", "composite_score");
  }

  // The test's province is the home province: its rows need no exam province of their own.
  void ProvincesOn() {
    // Starts from `saved_`, not from the configuration in force, so switching back and forth
    // within a test leaves no trace of the earlier switch.
    auto cfg = saved_;
    cfg.Season.HomeProvince = province_;
    config::SetAppConfig(cfg);
  }
  void ProvincesOff() {
    auto cfg = saved_;
    // An empty home province is what "provinces off" means in these tests; everything else stays
    // as configured.
    cfg.Season.HomeProvince.clear();
    config::SetAppConfig(cfg);
  }

  // Also builds the clean-up pattern. With a `run_` of 1a2b3c4d, Code("S") is P1a2b3c4dS and
  // Code("%") is P1a2b3c4d%, which as a LIKE pattern matches the school codes of this run and the
  // ids made from them.
  [[nodiscard]] std::string Code(const std::string& school) const { return "P" + run_ + school; }
  // Records the name for TearDown. A user id written by hand in a test would leave its scores,
  // calculation rows and cached score behind.
  std::string User(const std::string& name) {
    users_.push_back(name + "-" + run_);
    return users_.back();
  }

  // ---- seeding ----

  void SeedRule(const std::string& province, const std::string& category,
                const std::string& trackSystem, double culture, double professional,
                std::int64_t digits) {
    // The culture full mark and the scale are not set here. The steps expected by the composite
    // test show both as 750, and its figures depend on that.
    ZqProvinceRule r;
    r.ID = common::NewUUID();
    r.Province = province;
    r.Year = "2026";
    r.MajorType = category;
    r.TrackSystem = trackSystem;
    r.CultureWeight = culture;
    r.ProfessionalWeight = professional;
    // Gives the professional score its factor in the composite: a mark out of 300 is brought to
    // the scale of 750 by × 750 ÷ 300, that is × 2.5.
    r.ProfessionalFull = 300;
    r.RoundDigits = digits;
    r.FormUnit = "院校专业组";
    r.MaxEntries = 40;
    r.FormRule = "平行";
    // A failed ASSERT returns from this helper only, not from the test that called it. The test is
    // marked as failed but runs on without the row.
    ASSERT_TRUE(db::Insert(*db_, ZqProvinceRule::TableName(), r).ok());
  }

  void SeedControlLine(const std::string& category, const std::string& track, double cultural,
                       double special) {
    // The line is for one category and one track in the same year as the seeded rules. Its two
    // scores are raw marks; where a composite applies, the line is converted with the same weights
    // as the student's.
    ZqHistoryScoreControlLine l;
    l.ID = common::NewUUID();
    l.Year = "2026";
    l.ProfessionalCategory = category;
    l.Category = track;
    l.Batch = "本科";
    l.CulturalScore = cultural;
    l.SpecialScore = special;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryScoreControlLine::TableName(), l).ok());
  }

  void SeedSchool(const std::string& school) {
    // One value serves as the school's id and as its school code, so plans built on Code("S")
    // belong to it and the clean-up can match either column with the same pattern.
    const std::string id = Code(school);
    ASSERT_TRUE(db_->exec("INSERT INTO zq_school (id, school_name, province) VALUES (?,?,?)",
                          {id, "学院" + school, "江苏"}));
    ASSERT_TRUE(db_->exec(
        "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
        {id + "-child", id, "学院" + school, id}));
  }

  // A plan ranked by the province's composite (no expression of its own) unless given one.
  ZqSchoolMajor Plan(const std::string& key, const std::string& category, const std::string& track,
                     const std::string& requirement = "", const std::string& op = "") const {
    // Ids and codes follow from `key`: the row id is Code("S") + "-" + key and the major code is
    // "M-" + key. Tests rely on both forms, for instance to update a plan by its id. The school
    // code is fixed, so SeedSchool("S") has to supply the school.
    ZqSchoolMajor m;
    m.ID = Code("S") + "-" + key;
    m.SchoolCode = Code("S");
    m.MajorCode = "M-" + key;
    m.MajorName = "专业-" + key;
    m.MajorType = category;
    m.Category = track;
    m.Batch = "本科";
    m.State = "1";
    m.EnrollmentCode = "01";
    m.PlanNum = 3;
    // The private and the other pair of fields get equal values, so the outcome does not depend on
    // which pair is read for the school.
    m.PrivateRulesEnrollProbability = "综合分";
    m.RulesEnrollProbability = "综合分";
    m.PrivateProbabilityOperator = op;
    m.ProbabilityOperator = op;
    m.SubjectRequirement = requirement;
    return m;
  }
  void Seed(const ZqSchoolMajor& plan) {
    // The insert works on a copy, so the caller's plan stays as it was built and can still be
    // passed to SeedHistory.
    auto m = plan;
    ASSERT_TRUE(db::Insert(*db_, ZqSchoolMajor::TableName(), m).ok());
  }
  void SeedHistory(const ZqSchoolMajor& m, const std::string& year, double admission,
                   double control, const std::string& op) {
    // Identity fields are copied from the plan so that the year belongs to it. The expression is a
    // parameter of its own because a past year may have been ranked differently from the plan
    // today.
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
    // What matters for the probability is the margin between the two lines: an admission of 545
    // over a control of 465 gives 80.
    h.AdmissionLine = admission;
    h.ControlLine = control;
    h.ProbabilityOperator = op;
    h.RulesEnrollProbability = "综合分";
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryMajorEnroll::TableName(), h).ok());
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
    // A handler that sets no status leaves 0 in the response, which counts as 200 here.
    reply.status = resp.status == 0 ? 200 : resp.status;
    // An answer that is not JSON is no failure at this point; the tests notice it through the
    // status or through members that are missing.
    if (auto parsed = record::ParseJson(resp.body)) reply.body = std::move(*parsed);
    return reply;
  }

  static std::string Subjects(const std::vector<std::string>& subjects) {
    std::string out = "[";
    // The text starts as "[", so a length over 1 means a subject has already been written and a
    // comma is due. 化学 and 地理 give ["化学","地理"]; an empty list gives [].
    for (const auto& s : subjects) out += (out.size() > 1 ? ",\"" : "\"") + s + "\"";
    return out + "]";
  }

  static std::string ScoreBody(const std::string& category, const std::string& track,
                               const std::vector<std::string>& subjects,
                               const std::string& province, double cultural = 481.3,
                               double professional = 229.1) {
    // Values are pasted in without escaping, so they must hold no quotes or backslashes.
    // std::to_string writes six decimals: 481.3 goes out as 481.300000, which is the same number
    // once parsed.
    return R"({"CognitioPolyclinic":")" + track + R"(","SubjectList":)" + Subjects(subjects) +
           R"(,"ProfessionalCategory":")" + category +
           R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
           R"("ProfessionalScore":)" +
           std::to_string(professional) + R"(,"CulturalScore":)" + std::to_string(cultural) +
           R"(,"EnglishScore":100,"ChineseScore":110,"Province":")" + province + R"("})";
  }

  Reply Save(const std::string& user, const std::string& body) {
    return Send(user, "POST", "/api/user/score/save-score", body);
  }

  Reply Major(const std::string& user, const std::string& route, const std::string& majorCode,
              const std::string& school = "S") {
    // Only the major code is encoded. School codes made by Code are plain ASCII as long as
    // `school` is.
    return Send(user, "GET",
                "/api/user/major/" + route + "?schoolCode=" + Code(school) +
                    "&majorCode=" + Encoded(majorCode));
  }

  // The major codes of the calculation rows of a score.
  std::set<std::string> StoredMajors(const std::string& scoreID) {
    auto rs = db_->query(std::string("SELECT major_code FROM ") + kCalcTable +
                             " WHERE score_id = ? ORDER BY major_code",
                         {scoreID});
    EXPECT_TRUE(rs.ok());
    // A set, so the tests compare which majors were stored, without regard to order or repeated
    // rows. A null code is kept as an empty text instead of being dropped.
    std::set<std::string> out;
    if (rs)
      for (const auto& row : rs->rows) out.insert(row[0] ? *row[0] : "");
    return out;
  }

  // The stored probability and converted score of one major of a score.
  std::pair<double, double> StoredFigures(const std::string& scoreID, const std::string& major) {
    auto rs = db_->query(std::string("SELECT enroll_probability, student_old_converted_score "
                                     "FROM ") +
                             kCalcTable + " WHERE score_id = ? AND major_code = ?",
                         {scoreID, major});
    EXPECT_TRUE(rs.ok());
    // A pair of -1 means that the major has no row for this score, and a null column reads as -1
    // too. Neither can pass for the 0 or 5 that some tests expect.
    if (!rs || rs->rows.empty()) return {-1, -1};
    // Reads the first row only; the plan seeds give each major code once.
    return {std::stod(rs->rows[0][0].value_or("-1")), std::stod(rs->rows[0][1].value_or("-1"))};
  }

  // Members are destroyed in reverse order, so the controllers at the end go first, then the
  // engine, and the Redis and database connections they were built on go after them.
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  std::string province_;
  std::string art_;
  std::string speech_;
  config::AppConfigRecord saved_;
  std::vector<std::string> users_;
  web::Engine engine_;
  std::unique_ptr<modules::scores::UserScoreController> scores_;
  std::unique_ptr<modules::recommend::MajorExplainController> explain_;
  std::unique_ptr<modules::recommend::MajorEligibilityController> eligibility_;
  std::unique_ptr<modules::recommend::ScoreSimulateController> simulate_;
};

// Save and what-if answer the same 400 for a track or subjects the province's track system does
// not accept; a category without a rule takes the province's tracks; a province without rules,
// and every province with provinces off, keeps 文科/理科.
TEST_F(ProvinceTracksTest, TracksAndSubjectsFollowTheProvincesTrackSystem) {
  if (!HasProvinceData()) GTEST_SKIP() << "the database has no province rules";
  // Both names end in `run_`, which the clean-up of the rules relies on. `bare` is never given a
  // rule, so it stands for a province the table knows nothing about.
  const std::string other = "测试三三省-" + run_;
  const std::string bare = "测试文理省-" + run_;
  // `speech_` gets no rule on purpose: the case with that category shows that the track system
  // then comes from the province's rule for another category.
  SeedRule(province_, art_, "3+1+2", 0.5, 0.5, 2);
  SeedRule(other, art_, "3+3", 0.5, 0.5, 0);
  const std::string kOld = "校验失败: 考试类型必须是'文科'或'理科'";
  const std::string k312 = "校验失败: 考试类型必须是'物理类'或'历史类'";
  const std::string kTwo = "校验失败: 选考科目必须是化学、生物、政治、地理中的两门";
  const std::string k33 = "校验失败: 考试类型必须是'综合'";
  const std::string kThree = "校验失败: 选考科目必须是物理、化学、生物、政治、历史、地理中的三门";
  struct Case {
    std::string name;
    bool provinces;
    std::string category, track;
    std::vector<std::string> subjects;
    std::string province;
    std::string message;  // empty: saved
  };
  // The first case sends 思想政治 where the refusal text lists 政治, so both names must be taken for the
  // same subject. In the 再选 cases the subject already given by the track is refused: 物理 with 化学
  // fails for a 物理类 student. The last case would pass under the 3+1+2 rule of this province, so
  // its refusal shows that the rule is ignored with provinces off.
  const std::vector<Case> cases = {
      {"3+1+2 takes 物理类", true, art_, "物理类", {"化学", "思想政治"}, province_, ""},
      {"3+1+2 refuses 文科", true, art_, "文科", {"化学", "生物"}, province_, k312},
      {"3+1+2 wants two 再选", true, art_, "历史类", {"地理"}, province_, kTwo},
      {"3+1+2 never the 首选 subject", true, art_, "物理类", {"物理", "化学"}, province_, kTwo},
      {"a category without a rule takes the province's tracks",
       true,
       speech_,
       "文科",
       {"历史"},
       province_,
       k312},
      {"3+3 takes 综合", true, art_, "综合", {"物理", "化学", "地理"}, other, ""},
      {"3+3 refuses 物理类", true, art_, "物理类", {"化学", "生物"}, other, k33},
      {"3+3 wants three", true, art_, "综合", {"物理", "化学"}, other, kThree},
      {"a province without rules keeps 文科/理科", true, art_, "物理类", {"化学"}, bare, kOld},
      {"a province without rules takes 文科", true, art_, "文科", {"历史"}, bare, ""},
      {"provinces off: 文科/理科 everywhere",
       false,
       art_,
       "物理类",
       {"化学", "生物"},
       province_,
       kOld},
  };
  const std::string user = User("tracks");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set for each case, since the configuration is global and the case before may have left it
    // the other way.
    if (c.provinces)
      ProvincesOn();
    else
      ProvincesOff();
    const auto body = ScoreBody(c.category, c.track, c.subjects, c.province);
    // Both endpoints get the identical body, so a difference between the two answers can only come
    // from the endpoints themselves.
    const auto simulated = Send(user, "POST", "/api/user/score/simulate", body);
    const auto saved = Save(user, body);
    if (c.message.empty()) {
      EXPECT_EQ(saved.status, 200) << saved.message();
      EXPECT_EQ(simulated.status, 200) << simulated.message();
    } else {
      // The what-if must refuse with exactly the message of the save, not merely with the same
      // status.
      EXPECT_EQ(saved.status, 400);
      EXPECT_EQ(saved.message(), c.message);
      EXPECT_EQ(simulated.status, 400);
      EXPECT_EQ(simulated.message(), c.message);
    }
  }
}

// A 物理类 student with 化学 and 地理: plans requiring 物理+生物 or 历史 are no candidates; the
// save stores the others, eligibility and explain name what is missing, the what-if follows the
// subjects it is given.
TEST_F(ProvinceTracksTest, SubjectRequirementExcludesCandidatesAndSaysWhatIsMissing) {
  if (!HasProvinceData()) GTEST_SKIP() << "the database has no subject requirements";
  SeedRule(province_, art_, "3+1+2", 0.5, 0.5, 2);
  SeedSchool("S");
  SeedControlLine(art_, "物理类", 430, 200);
  // The five plans cover no requirement, one where two subjects are needed together, one where
  // either of two will do, one the student cannot meet, and one on another track.
  Seed(Plan("any", art_, "物理类", "不限"));
  Seed(Plan("phys-bio", art_, "物理类", "物理+生物"));
  Seed(Plan("chem-or-bio", art_, "物理类", "化学或生物"));
  Seed(Plan("history", art_, "物理类", "历史"));
  Seed(Plan("history-track", art_, "历史类", "不限"));  // another track: never a candidate

  const std::string user = User("subjects");
  const auto saved = Save(user, ScoreBody(art_, "物理类", {"化学", "地理"}, province_));
  ASSERT_EQ(saved.status, 200) << saved.message();
  // 化学 alone satisfies 化学或生物. M-phys-bio lacks 生物 and M-history lacks 历史, so no row is written for
  // them.
  EXPECT_EQ(StoredMajors(Str(saved.data(), "id")),
            (std::set<std::string>{"M-any", "M-chem-or-bio"}));

  const auto eligible = Major(user, "eligibility", "M-any");
  ASSERT_EQ(eligible.status, 200) << eligible.message();
  EXPECT_TRUE(eligible.data().find("eligible")->asBool());
  EXPECT_EQ(Texts(eligible.data(), "missing"), std::vector<std::string>{});
  EXPECT_EQ(Str(eligible.data(), "requirement"), "不限");
  const auto missing = Major(user, "eligibility", "M-phys-bio");
  ASSERT_EQ(missing.status, 200) << missing.message();
  EXPECT_FALSE(missing.data().find("eligible")->asBool());
  // Only 生物 is missing: 物理 comes from the track 物理类, although the subject list that was saved
  // holds just 化学 and 地理.
  EXPECT_EQ(Texts(missing.data(), "missing"), std::vector<std::string>{"生物"});
  EXPECT_EQ(Str(missing.data(), "requirement"), "物理+生物");
  EXPECT_EQ(Texts(Major(user, "eligibility", "M-history").data(), "missing"),
            std::vector<std::string>{"历史"});
  // A plan on another track is answered like a code that does not exist. It is not reported as
  // ineligible, because it was never among the student's candidates.
  for (const std::string unknown : {"M-history-track", "M-none"}) {
    const auto reply = Major(user, "eligibility", unknown);
    EXPECT_EQ(reply.status, 404) << unknown;
    EXPECT_EQ(reply.message(), "记录不存在");
  }
  // Each request leaves out one of the two parameters, and the message must name the one that is
  // absent.
  const auto noSchool = Send(user, "GET", "/api/user/major/eligibility?majorCode=M-any");
  EXPECT_EQ(noSchool.status, 400);
  EXPECT_EQ(noSchool.message(), "参数错误: schoolCode");
  const auto noMajor = Send(user, "GET", "/api/user/major/eligibility?schoolCode=" + Code("S"));
  EXPECT_EQ(noMajor.status, 400);
  EXPECT_EQ(noMajor.message(), "参数错误: majorCode");

  // Explain of an excluded plan says so; of a major the selection never reads, 404 as before.
  const auto explained = Major(user, "explain", "M-phys-bio");
  ASSERT_EQ(explained.status, 200) << explained.message();
  const auto& e = explained.data();
  EXPECT_FALSE(e.find("probabilityKnown")->asBool());
  // The reason code tells an excluded plan apart from one whose probability is unknown for other
  // causes. The band is null and the probability 0, so no chance is suggested for it.
  EXPECT_EQ(Str(e, "probabilityReason"), "subject_not_met");
  EXPECT_EQ(Texts(e, "missingSubjects"), std::vector<std::string>{"生物"});
  EXPECT_EQ(Str(e, "summary"), "该专业选科要求为 物理+生物，你的选科缺少 生物");
  EXPECT_TRUE(e.find("band")->isNull());
  EXPECT_EQ(Num(e, "enrollProbability"), 0);
  EXPECT_EQ(Major(user, "explain", "M-history-track").status, 404);
  EXPECT_EQ(Major(user, "explain", "M-none").status, 404);
  EXPECT_EQ(Texts(Major(user, "explain", "M-any").data(), "missingSubjects"),
            std::vector<std::string>{});

  // The what-if reads the subjects of its body.
  const auto majorsOf = [&](const std::vector<std::string>& subjects) {
    // The page size of 100 keeps all seeded plans on one page; a default page could be smaller and
    // cut the set short.
    const auto reply = Send(user, "POST", "/api/user/score/simulate?size=100",
                            ScoreBody(art_, "物理类", subjects, province_));
    EXPECT_EQ(reply.status, 200) << reply.message();
    std::set<std::string> codes;
    if (const auto* items = reply.data().find("items"); items != nullptr && items->isArray())
      for (const auto& row : items->asArray()) codes.insert(Str(row, "majorCode"));
    return codes;
  };
  // With 生物 in place of 化学, 物理+生物 is now met and 化学或生物 is met through its other half.
  EXPECT_EQ(majorsOf({"生物", "地理"}),
            (std::set<std::string>{"M-any", "M-phys-bio", "M-chem-or-bio"}));
  // Neither subject meets a requirement, so only the plan with 不限 remains. Had the saved subjects
  // been used, their 化学 would have kept M-chem-or-bio in the set.
  EXPECT_EQ(majorsOf({"地理", "政治"}), (std::set<std::string>{"M-any"}));

  // A plan that came to require a subject after the score was saved: its stored row stays, and
  // explain says what is missing rather than that the plan changed.
  ASSERT_TRUE(db_->exec("UPDATE zq_school_major SET subject_requirement = ? WHERE id = ?",
                        {"生物", Code("S") + "-any"}));
  // No new save happens in between, so the answer has to come from comparing the changed plan with
  // the subjects of the saved score.
  const auto changed = Major(user, "explain", "M-any");
  ASSERT_EQ(changed.status, 200) << changed.message();
  EXPECT_EQ(Str(changed.data(), "probabilityReason"), "subject_not_met");
  EXPECT_EQ(Texts(changed.data(), "missingSubjects"), std::vector<std::string>{"生物"});
}

// The composite of two categories with their own weights and rounding: stored with the score,
// answered by the score views, used for the plan without an expression (the plan's own one
// still wins), shown in its explanation and computed alike by the what-if.
TEST_F(ProvinceTracksTest, CompositeIsStoredAndRanksThePlansWithoutAnExpression) {
  if (!HasProvinceData()) GTEST_SKIP() << "the database has no province rules";
  // Two rules of one province that differ in weights and rounding, so a composite computed with
  // the wrong category's rule gives another figure.
  SeedRule(province_, art_, "3+1+2", 0.5, 0.5, 2);
  SeedRule(province_, speech_, "3+1+2", 0.7, 0.3, 0);
  SeedSchool("S");
  SeedControlLine(art_, "物理类", 430, 200);  // composite 215 + 250 = 465
  const auto byComposite = Plan("composite", art_, "物理类");
  // The expression weighs the culture score with 0 and the professional score with 1, so the
  // student's figure is simply 229.1.
  const auto ownOperator = Plan("own", art_, "物理类", "", "文*0+专*1");
  Seed(byComposite);
  Seed(ownOperator);
  // Years without an expression hold composite figures, as the province published them.
  SeedHistory(byComposite, "2025", 545, 465, "");
  // The margins are 545 − 465 = 80 for 2025 and 535 − 465 = 70 for 2024, which average to 75.
  SeedHistory(byComposite, "2024", 535, 465, "");
  // A composite year under a plan with its own expression. Its margin of 80 is on another scale
  // than 229.1, and the expected 54.5625 uses only the 40 of 2024, so this year must not enter the
  // average.
  SeedHistory(ownOperator, "2025", 545, 465, "");
  SeedHistory(ownOperator, "2024", 240, 200, "文*0+专*1");

  // 481.3 × 0.5 + 229.1 × 0.5 × 750 ÷ 300 = 240.65 + 286.375 = 527.025 → 527.03
  const std::string user = User("composite");
  const auto body = ScoreBody(art_, "物理类", {"化学", "地理"}, province_);
  const auto saved = Save(user, body);
  ASSERT_EQ(saved.status, 200) << saved.message();
  EXPECT_DOUBLE_EQ(Num(saved.data(), "compositeScore"), 527.03);
  const std::string id = Str(saved.data(), "id");
  // Read straight from the table, so the check does not depend on what the endpoints answer.
  auto stored = db_->query("SELECT composite_score FROM zq_user_score WHERE id = ?", {id});
  ASSERT_TRUE(stored.ok() && !stored->rows.empty());
  EXPECT_DOUBLE_EQ(std::stod(stored->rows[0][0].value_or("-1")), 527.03);
  // Asked twice, before and after the cached score is deleted, so the composite has to be in the
  // answer whichever way the score was fetched.
  EXPECT_DOUBLE_EQ(Num(Send(user, "GET", "/api/user/score/").data(), "compositeScore"), 527.03);
  (void)redis_->del(modules::scores::kUserScoreKeyPrefix + user);  // the table's answer too
  EXPECT_DOUBLE_EQ(Num(Send(user, "GET", "/api/user/score/").data(), "compositeScore"), 527.03);
  const auto history = Send(user, "GET", "/api/user/score/list");
  ASSERT_EQ(history.status, 200) << history.message();
  // This user has saved one score so far, so the first item is that one. The speech save comes at
  // the end of the test for this reason.
  EXPECT_DOUBLE_EQ(Num(history.data().find("items")->asArray().at(0), "compositeScore"), 527.03);

  // (527.03 − 465) ÷ ((80 + 70) ÷ 2) × 75 = 62.03; the own expression: (229.1 − 200) ÷ 40 × 75.
  const auto [compositeChance, compositeScore] = StoredFigures(id, "M-composite");
  EXPECT_NEAR(compositeChance, 62.03, 1e-9);
  EXPECT_DOUBLE_EQ(compositeScore, 527.03);
  const auto [ownChance, ownScore] = StoredFigures(id, "M-own");
  // 229.1 − 200 = 29.1, and 29.1 ÷ 40 × 75 = 54.5625. The stored figure keeps its decimals;
  // rounding to one place shows only in the answers.
  EXPECT_NEAR(ownChance, 54.5625, 1e-9);
  EXPECT_DOUBLE_EQ(ownScore, 229.1);

  const auto explained = Major(user, "explain", "M-composite");
  ASSERT_EQ(explained.status, 200) << explained.message();
  const auto& e = explained.data();
  EXPECT_DOUBLE_EQ(Num(e, "studentConvertedScore"), 527.03);
  // The control line is converted by the same rule as the student: 430 × 0.5 = 215 and 200 × 0.5 ×
  // 2.5 = 250.
  EXPECT_DOUBLE_EQ(Num(*e.find("controlLines"), "convertedScore"), 465);
  EXPECT_DOUBLE_EQ(Num(e, "enrollProbability"), 62);  // rounded to one place for people
  const auto steps = Texts(e, "steps");
  // Looks for a part of a step, so wording around the formula may change without breaking the
  // test.
  const auto hasStep = [&](const std::string& part) {
    return std::any_of(steps.begin(), steps.end(),
                       [&](const auto& s) { return s.find(part) != std::string::npos; });
  };
  EXPECT_TRUE(
      hasStep("综合分 = 文化 481.3 × 0.5 × 750 ÷ 750 + 专业 229.1 × 0.5 × 750 ÷ 300 = "
              "527.03"));
  EXPECT_TRUE(hasStep("综合分 = 文化 430 × 0.5 × 750 ÷ 750 + 专业 200 × 0.5 × 750 ÷ 300 = 465"));

  const auto simulated = Send(user, "POST", "/api/user/score/simulate?size=100", body);
  ASSERT_EQ(simulated.status, 200) << simulated.message();
  for (const auto& row : simulated.data().find("items")->asArray()) {
    SCOPED_TRACE(Str(row, "majorCode"));
    // The category is unique to the run and has two plans, so a row that is not M-composite is
    // taken to be M-own.
    const bool composite = Str(row, "majorCode") == "M-composite";
    EXPECT_DOUBLE_EQ(Num(row, "studentScore"), composite ? 527.03 : 229.1);
    // The what-if answers rounded chances: 62.03 becomes 62.0 and 54.5625 becomes 54.6.
    EXPECT_NEAR(Num(row, "enrollProbability"), composite ? 62.0 : 54.6, 1e-9);
  }

  // 播音: 455 × 0.7 + 200 × 0.3 × 750 ÷ 300 = 318.5 + 150 = 468.5 → 469 (whole marks).
  const auto speech =
      Save(user, ScoreBody(speech_, "物理类", {"化学", "地理"}, province_, 455, 200));
  ASSERT_EQ(speech.status, 200) << speech.message();
  // No plan and no control line exist for this category, so the composite depends on the rule and
  // the two marks alone. The half in 468.5 goes up.
  EXPECT_DOUBLE_EQ(Num(speech.data(), "compositeScore"), 469);
}

// Without a rule of the category, or with provinces off, nothing changes: no composite, the
// fixed probability of a plan without an expression, and with provinces off no requirement.
// Runs on every schema: what the database lacks is simply not seeded.
TEST_F(ProvinceTracksTest, NothingChangesWithoutARuleOrWithProvincesOff) {
  const bool rules = modules::admissions::ProvinceRuleMapper::Available(*db_);
  // The track system has to be 文理 here: a category without a rule takes the tracks of the
  // province, and under 3+1+2 the 文科 saved below would be refused.
  if (rules) SeedRule(province_, speech_, "文理", 0.5, 0.5, 0);  // not the category saved below
  SeedSchool("S");
  SeedControlLine(art_, "文科", 430, 200);
  const auto fixed = Plan("fixed", art_, "文科");
  Seed(fixed);
  SeedHistory(fixed, "2025", 545, 465, "");
  Seed(Plan("physics", art_, "文科", "物理"));  // a requirement the student does not meet
  const std::string user = User("unchanged");
  // The same user saves once per setting. Each save answers its own id, and the stored rows are
  // looked up by that id, so the second round does not read rows of the first.
  for (const bool provinces : {true, false}) {
    SCOPED_TRACE(provinces ? "provinces on, no rule of the category" : "provinces off");
    if (provinces)
      ProvincesOn();
    else
      ProvincesOff();
    const auto saved = Save(user, ScoreBody(art_, "文科", {"历史"}, province_));
    ASSERT_EQ(saved.status, 200) << saved.message();
    // Num gives -1 for a missing member, so this also checks that compositeScore is present in the
    // answer.
    EXPECT_EQ(Num(saved.data(), "compositeScore"), 0);
    const auto id = Str(saved.data(), "id");
    const auto [chance, converted] = StoredFigures(id, "M-fixed");
    // The plan has a history year with a margin of 80, yet without an expression or a composite
    // nothing can be compared with it, so the fixed 5 and a converted score of 0 are stored.
    EXPECT_EQ(chance, 5);
    EXPECT_EQ(converted, 0);
    const auto explained = Major(user, "explain", "M-fixed");
    ASSERT_EQ(explained.status, 200) << explained.message();
    EXPECT_EQ(Str(explained.data(), "probabilityReason"), "fixed_value");
    // The requirement applies only with provinces on (and where the column holds it).
    const bool requirementApplies =
        provinces && db_->hasColumn("zq_school_major", "subject_requirement");
    // The student has 历史 and the plan wants 物理, so the row must be missing exactly when the
    // requirement applies. On a database without the column the plan stays a candidate even with
    // provinces on.
    EXPECT_EQ(StoredMajors(id).contains("M-physics"), !requirementApplies);
    const auto eligibility = Major(user, "eligibility", "M-physics");
    ASSERT_EQ(eligibility.status, 200) << eligibility.message();
    // Eligibility has to agree with the stored rows: the plan counts as eligible in the same
    // settings in which the save kept it.
    EXPECT_EQ(eligibility.data().find("eligible")->asBool(), !requirementApplies);
  }
}

}  // namespace
