// Forms by the exam province's form unit over the real test MariaDB and Redis, through their
// routes in process: a province whose rule fills forms by 院校专业组 gets forms of groups
// (generated, edited, checked), every other form keeps its school-major entries. Every test
// seeds plans, rules, scores and recommendations under codes and provinces unique to the run and
// removes exactly those rows afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/forms/volunteer_controller.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"

namespace {

using modules::admissions::ZqCalculationMajor;
using modules::admissions::ZqProvinceRule;
using modules::admissions::ZqSchoolMajor;
using modules::admissions::ZqUserScore;
using record::JsonValue;

constexpr const char* kTable = "zq_calculation_major_2025_2";
constexpr const char* kUserHeader = "X-Test-User";
constexpr const char* kCategory = "美术与设计类";
constexpr const char* kTrack = "历史类";

// One plan of the score's province with its recommendation; `school` is a suffix of the run's
// school-code prefix, the major code is unique in the run.
struct PlanSeed {
  std::string school;
  std::string group;
  std::string major;
  double probability = 0;
  std::string requirement{};
};

struct Reply {
  int status = 0;
  JsonValue body;
  std::string raw;

  [[nodiscard]] std::string Message() const {
    const auto* m = body.find("message");
    return m != nullptr && m->isString() ? m->asString() : "<none>";
  }
  [[nodiscard]] const JsonValue& Data() const { return *body.find("data"); }
};

// A group as the answer shows it: "school/group" and its majors' codes in order.
using Layout = std::vector<std::pair<std::string, std::vector<std::string>>>;

class VolunteerGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    open_ = true;
    run_ = "G" + common::NewUUID().substr(0, 8);
    saved_ = config::AppConfig();
    SetHomeProvince(Home());
    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header(kUserHeader);
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    controller_ = modules::forms::NewVolunteerController(*db_, *redis_);
    controller_->RegisterRoutes(api);
  }

  void TearDown() override {
    if (!open_) return;
    config::SetAppConfig(saved_);
    auto& db = *db_;
    (void)db.exec(
        "DELETE FROM zq_volunteer_record WHERE volunteer_id IN (SELECT id FROM zq_volunteer "
        "WHERE create_by = ?)",
        {Student()});
    (void)db.exec("DELETE FROM zq_volunteer WHERE create_by = ?", {Student()});
    (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {Student()});
    (void)redis_->del("user:score:" + Student());
    (void)db.exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school WHERE id LIKE ?", {run_ + "%"});
    if (modules::admissions::ProvinceRuleMapper::Available(db))
      (void)db.exec("DELETE FROM zq_province_rule WHERE province LIKE ?", {run_ + "%"});
  }

  // Whether the database has the plans' and the rules' newer data these forms need.
  [[nodiscard]] bool HasProvinceData() const {
    return modules::admissions::ProvinceRuleMapper::Available(*db_) &&
           db_->hasColumn("zq_school_major", "group_code") &&
           db_->hasColumn("zq_school_major", "exam_province") &&
           db_->hasColumn("zq_school_major", "subject_requirement");
  }

  static void SetHomeProvince(const std::string& province) {
    auto cfg = config::AppConfig();
    cfg.Season.HomeProvince = province;
    config::SetAppConfig(cfg);
  }
  static void SetMaxEntries(std::int64_t max) {
    auto cfg = config::AppConfig();
    cfg.Volunteer.MaxEntries = max;
    config::SetAppConfig(cfg);
  }

  [[nodiscard]] std::string Student() const { return "student-" + run_; }
  [[nodiscard]] std::string Code(const std::string& school) const { return run_ + school; }
  [[nodiscard]] std::string ScoreID() const { return run_ + "-score"; }
  [[nodiscard]] std::string Home() const { return run_ + "京"; }
  [[nodiscard]] std::string GroupProvince() const { return run_ + "苏"; }
  [[nodiscard]] std::string MajorProvince() const { return run_ + "浙"; }

  void AddSchool(const std::string& school, const std::string& name) {
    const std::string id = Code(school) + "-school";
    ASSERT_TRUE(db_->exec("INSERT INTO zq_school (id, school_name) VALUES (?, ?)", {id, name}));
    ASSERT_TRUE(db_->exec(
        "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
        {Code(school) + "-child", id, name, Code(school)}));
  }

  // The student's active score in `province`: a 历史类 student who took 化学 and 生物.
  void SaveActiveScore(const std::string& province) {
    ZqUserScore score;
    score.ID = ScoreID();
    score.CreateBy = Student();
    score.State = "1";
    score.Province = province;
    score.ProfessionalCategory = kCategory;
    score.CognitioPolyclinic = kTrack;
    score.Subjects = "化学,生物";
    score.CulturalScore = 450;
    score.ProfessionalScore = 200;
    score.ChineseScore = 100;
    score.EnglishScore = 100;
    score.CalculationTableName = kTable;
    ASSERT_TRUE(db::Insert(*db_, ZqUserScore::TableName(), score).ok());
  }

  void AddRule(const std::string& province, const std::string& formUnit, std::int64_t maxEntries,
               const std::string& formRule = "平行") {
    ZqProvinceRule rule;
    rule.ID = common::NewUUID();
    rule.Province = province;
    rule.Year = config::ControlLineYear();
    rule.MajorType = kCategory;
    rule.TrackSystem = "3+1+2";
    rule.CultureWeight = 0.5;
    rule.ProfessionalWeight = 0.5;
    rule.ProfessionalFull = 300;
    rule.FormUnit = formUnit;
    rule.MaxEntries = maxEntries;
    rule.FormRule = formRule;
    ASSERT_TRUE(db::Insert(*db_, ZqProvinceRule::TableName(), rule).ok());
  }

  // The plans (where the table has the newer columns, with them) and the score's
  // recommendations made from them.
  void AddPlans(const std::string& province, const std::vector<PlanSeed>& seeds) {
    std::vector<ZqSchoolMajor> plans;
    std::vector<ZqCalculationMajor> rows;
    for (const auto& s : seeds) {
      ZqSchoolMajor p;
      p.ID = common::NewUUID();
      p.SchoolCode = Code(s.school);
      p.SchoolName = "学校" + s.school;
      p.MajorCode = s.major;
      p.MajorName = "专业" + s.major;
      p.EnrollmentCode = "E" + s.major;
      p.MajorType = kCategory;
      p.Category = kTrack;
      p.Batch = "本科";
      p.State = "1";
      p.ExamProvince = province;
      p.GroupCode = s.group;
      p.SubjectRequirement = s.requirement;
      ZqCalculationMajor r;
      static_cast<modules::admissions::MajorPlan&>(r) = p;
      r.ID = common::NewUUID();
      r.ScoreID = ScoreID();
      r.EnrollProbability = s.probability;
      r.StudentOldConvertedScore = 500 + s.probability;
      plans.push_back(std::move(p));
      rows.push_back(std::move(r));
    }
    ASSERT_TRUE(db::InsertBatches(*db_, ZqSchoolMajor::TableName(), plans, 100).ok());
    ASSERT_TRUE(db::InsertBatches(*db_, kTable, rows, 100).ok());
  }

  Reply Call(const std::string& method, const std::string& target, const std::string& body = "") {
    web::Request req{method, target, {{kUserHeader, Student()}}, body, "127.0.0.1"};
    if (!body.empty()) req.headers.emplace_back("Content-Type", "application/json");
    web::Response resp = engine_.serve(std::move(req));
    Reply out{resp.status == 0 ? 200 : resp.status, JsonValue(), resp.body};
    if (auto parsed = record::ParseJson(resp.body); parsed.ok()) out.body = std::move(*parsed);
    return out;
  }

  // {"volunteerName":…,"entries":[…]} naming seeded majors of `school` as "school:major" with
  // a reassignment each (1 unless given as "school:major:0").
  [[nodiscard]] std::string FormBody(const std::vector<std::string>& entries) const {
    std::string out = R"({"volunteerName":"组志愿","entries":[)";
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto colon = entries[i].find(':');
      const auto second = entries[i].find(':', colon + 1);
      const std::string major = entries[i].substr(colon + 1, second - colon - 1);
      out += (i ? "," : "") + std::string(R"({"schoolCode":")") +
             Code(entries[i].substr(0, colon)) + R"(","majorCode":")" + major + R"(","fctj":)" +
             (second == std::string::npos ? "1" : entries[i].substr(second + 1)) + "}";
    }
    return out + "]}";
  }

  // The groups of an answered form, schools named without the run's prefix.
  [[nodiscard]] Layout GroupsOf(const JsonValue& form) const {
    Layout out;
    for (const auto& g : form.find("groups")->asArray()) {
      std::vector<std::string> majors;
      for (const auto& m : g.find("majors")->asArray())
        majors.push_back(m.find("majorCode")->asString());
      const auto* group = g.find("groupCode");
      out.emplace_back(g.find("schoolCode")->asString().substr(run_.size()) + "/" +
                           (group->isString() ? group->asString() : std::string("-")),
                       std::move(majors));
    }
    return out;
  }

  static std::vector<std::string> MajorsOf(const JsonValue& form) {
    std::vector<std::string> out;
    for (const auto& e : form.find("entries")->asArray())
      out.push_back(e.find("majorCode")->asString());
    return out;
  }

  std::map<std::string, std::vector<std::int64_t>> Advice(const std::string& id,
                                                          std::string* subjectMessage = nullptr) {
    const auto reply = Call("GET", "/api/user/volunteer/" + id + "/check");
    EXPECT_EQ(reply.status, 200) << reply.raw;
    std::map<std::string, std::vector<std::int64_t>> out;
    for (const auto& a : reply.Data().asArray()) {
      std::vector<std::int64_t> indexs;
      for (const auto& i : a.find("indexs")->asArray()) indexs.push_back(i.asInt());
      out[a.find("code")->asString()] = indexs;
      if (subjectMessage != nullptr && a.find("code")->asString() == "subject_not_met")
        *subjectMessage = a.find("message")->asString();
    }
    return out;
  }

  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  config::AppConfigRecord saved_;
  web::Engine engine_;
  std::unique_ptr<modules::forms::VolunteerController> controller_;
};

using Codes = std::map<std::string, std::vector<std::int64_t>>;

TEST_F(VolunteerGroupTest, GeneratedFormHoldsWholeGroupsInBlocksAndItsCheckNamesMissingSubjects) {
  if (!HasProvinceData()) GTEST_SKIP() << "the database has no province rules or group codes";
  AddRule(GroupProvince(), "院校专业组", 4);
  SaveActiveScore(GroupProvince());
  AddPlans(GroupProvince(), {
                                // A/01: eight majors, its six best are taken.
                                {"A", "01", "A1", 99},
                                {"A", "01", "A2", 97},
                                {"A", "01", "A3", 96},
                                {"A", "01", "A4", 95},
                                {"A", "01", "A5", 94},
                                {"A", "01", "A6", 90},
                                {"A", "01", "A7", 85},
                                {"A", "01", "A8", 80},
                                {"A", "02", "A9", 88},
                                {"A", "02", "A10", 75},
                                {"B", "01", "B1", 70, "物理"},
                                {"B", "01", "B2", 65, "化学或生物"},
                                {"C", "01", "C1", 68, "思想政治+历史"},
                                {"D", "01", "D1", 40},
                            });
  AddSchool("C", "丙艺术学院");
  // A plan of another province with the same codes names another group, and comes first by
  // id: it is not read.
  AddPlans(MajorProvince(), {{"B", "09", "B1", 0}});
  ASSERT_TRUE(
      db_->exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id = ? AND "
                "enroll_probability = 0",
                {ScoreID()}));
  ASSERT_TRUE(db_->exec("UPDATE zq_school_major SET id = CONCAT('!', id) WHERE exam_province = ?",
                        {MajorProvince()}));

  const auto reply = Call("POST", "/api/user/volunteer/generate",
                          R"({"volunteerName":"组","counts":{"risky":2,"stable":1,"safe":1}})");
  ASSERT_EQ(reply.status, 200) << reply.raw;
  const JsonValue& form = reply.Data();
  EXPECT_EQ(form.find("formUnit")->asString(), "院校专业组");
  // Reach groups, then fairly safe, then safe, each from the lowest chances up; so too inside a
  // group.
  const Layout expected = {{"C/01", {"C1"}},
                           {"B/01", {"B2", "B1"}},
                           {"A/02", {"A10", "A9"}},
                           {"A/01", {"A6", "A5", "A4", "A3", "A2", "A1"}}};
  EXPECT_EQ(GroupsOf(form), expected);
  EXPECT_EQ(record::ToJson(*form.find("shortfall")), "{}");
  // The entries are the groups' majors in one run of indexs, each with its group's reassignment.
  std::vector<std::string> flattened;
  for (const auto& [group, majors] : expected)
    flattened.insert(flattened.end(), majors.begin(), majors.end());
  EXPECT_EQ(MajorsOf(form), flattened);
  std::int64_t index = 0;
  for (const auto& e : form.find("entries")->asArray()) {
    EXPECT_EQ(e.find("indexs")->asInt(), ++index);
    EXPECT_EQ(e.find("fctj")->asInt(), 1);
  }
  const auto& groups = form.find("groups")->asArray();
  EXPECT_EQ(groups[0].find("schoolName")->asString(), "丙艺术学院");
  EXPECT_EQ(groups[0].find("fctj")->asInt(), 1);
  EXPECT_EQ(groups[1].find("band")->asString(), "可冲击");
  EXPECT_EQ(groups[3].find("band")->asString(), "可保底");
  EXPECT_EQ(groups[3].find("majors")->asArray()[0].find("indexs")->asInt(), 6);

  const std::string id = form.find("id")->asString();
  const auto stored = Call("GET", "/api/user/volunteer/" + id);
  ASSERT_EQ(stored.status, 200) << stored.raw;
  EXPECT_EQ(GroupsOf(stored.Data()), expected);
  EXPECT_EQ(record::ToJson(*stored.Data().find("groups")), record::ToJson(*form.find("groups")));

  // The download names each major's group right after its school.
  const auto csv = Call("GET", "/api/user/volunteer/" + id + "/export?format=csv");
  ASSERT_EQ(csv.status, 200) << csv.raw;
  EXPECT_NE(csv.raw.find("志愿序号,院校代码,院校名称,专业组代码,专业代码,专业名称,"),
            std::string::npos)
      << csv.raw;
  EXPECT_NE(csv.raw.find("3," + Code("B") + ",,01,B1,专业B1,"), std::string::npos) << csv.raw;

  // B1 needs 物理, which a 历史类 student with 化学 and 生物 lacks; C1's 思想政治 is missing too.
  std::string message;
  EXPECT_EQ(Advice(id, &message),
            (Codes{{"subject_not_met", {1, 3}}, {"duplicate_school", {4, 5, 6, 7, 8, 9, 10, 11}}}));
  EXPECT_EQ(message, "这些志愿的选考科目要求未满足: 第1志愿缺少思想政治, 第3志愿缺少物理");

  // The rule's four groups bound what may be asked; the entry cap bounds the majors.
  const auto refused = Call("POST", "/api/user/volunteer/generate",
                            R"({"volunteerName":"多","counts":{"risky":2,"stable":2,"safe":1}})");
  EXPECT_EQ(refused.status, 400) << refused.raw;
  EXPECT_EQ(refused.Message(), "院校专业组数量超过上限: 最多4个");
  SetMaxEntries(8);
  const auto capped = Call("POST", "/api/user/volunteer/generate",
                           R"({"volunteerName":"少","counts":{"risky":1,"stable":1,"safe":1}})");
  ASSERT_EQ(capped.status, 200) << capped.raw;
  EXPECT_EQ(GroupsOf(capped.Data()),
            (Layout{{"A/02", {"A10", "A9"}}, {"A/01", {"A6", "A5", "A4", "A3", "A2", "A1"}}}));
  EXPECT_EQ(record::ToJson(*capped.Data().find("shortfall")), R"({"risky":1})");
}

TEST_F(VolunteerGroupTest, EditsAreRefusedUnlessEveryGroupIsOneBlockOfAtMostSixMajors) {
  if (!HasProvinceData()) GTEST_SKIP() << "the database has no province rules or group codes";
  AddRule(GroupProvince(), "院校专业组", 2);
  SaveActiveScore(GroupProvince());
  std::vector<PlanSeed> seeds;
  for (int i = 1; i <= 7; ++i) seeds.push_back({"A", "01", "A" + std::to_string(i), 90.0 + i});
  seeds.push_back({"A", "02", "A8", 80});
  seeds.push_back({"B", "01", "B1", 70});
  seeds.push_back({"B", "01", "B2", 65});
  AddPlans(GroupProvince(), seeds);

  const auto made = Call("POST", "/api/user/volunteer", FormBody({"B:B2:0", "B:B1:0", "A:A1"}));
  ASSERT_EQ(made.status, 200) << made.raw;
  EXPECT_EQ(GroupsOf(made.Data()), (Layout{{"B/01", {"B2", "B1"}}, {"A/01", {"A1"}}}));
  EXPECT_EQ(made.Data().find("groups")->asArray()[0].find("fctj")->asInt(), 0);
  const std::string id = made.Data().find("id")->asString();
  const auto before = Call("GET", "/api/user/volunteer/" + id).raw;

  const std::string a = Code("A"), b = Code("B");
  const struct {
    std::string name;
    std::vector<std::string> entries;
    std::string message;
  } refused[] = {
      {"seven majors in a group",
       {"A:A1", "A:A2", "A:A3", "A:A4", "A:A5", "A:A6", "A:A7"},
       "院校专业组的专业超过6个: " + a + "/01"},
      {"three groups", {"B:B1", "A:A8", "A:A1"}, "院校专业组数量超过上限: 最多2个"},
      {"a group split by another",
       {"A:A1", "B:B1", "A:A2"},
       "同一院校专业组的专业须连续填报: " + a + "/01"},
      {"a group undecided about reassignment",
       {"A:A1", "B:B1", "B:B2:0"},
       "同一院校专业组的服从调剂须一致: " + b + "/01"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const auto reply = Call("PUT", "/api/user/volunteer/" + id, FormBody(c.entries));
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.Message(), c.message);
    EXPECT_EQ(Call("GET", "/api/user/volunteer/" + id).raw, before);
  }
  // A new form is held to the same rules.
  const auto split = Call("POST", "/api/user/volunteer", FormBody({"A:A1", "B:B1", "A:A2"}));
  EXPECT_EQ(split.status, 400) << split.raw;
  EXPECT_EQ(split.Message(), "同一院校专业组的专业须连续填报: " + a + "/01");

  // Reordering the groups and the majors inside them is an edit like any other.
  const auto reordered = Call("PUT", "/api/user/volunteer/" + id,
                              FormBody({"B:B1", "A:A6", "A:A1", "A:A2", "A:A3", "A:A4", "A:A5"}));
  ASSERT_EQ(reordered.status, 200) << reordered.raw;
  EXPECT_EQ(GroupsOf(reordered.Data()),
            (Layout{{"B/01", {"B1"}}, {"A/01", {"A6", "A1", "A2", "A3", "A4", "A5"}}}));
  // The groups stand in order (reach, then safety); inside A/01 the safe A6 ahead of the fairly
  // safe A1 and A2 hides them.
  EXPECT_EQ(Advice(id).at("order"), (std::vector<std::int64_t>{2}));
}

// How far a share of the 10,000 draws may stand from its exact value: four standard errors.
double DrawTolerance(double exact) {
  return 4 * std::sqrt(exact * (1 - exact) / 10000) + 1e-12;
}

// A group takes the student when any of its majors does, listed or not: A/01's listed A1 never
// does, its unlisted A2 (60) does in 60% of the years, where accepting reassignment places the
// student in the group and refusing it sends them back. A/02's major, of the same school, is no
// major of A/01. A sequential rule files the first group alike and holds the later ones higher.
TEST_F(VolunteerGroupTest, OddsReassignOrSendBackThroughAGroupsUnlistedMajorsUnderTheRule) {
  if (!HasProvinceData()) GTEST_SKIP() << "the database has no province rules or group codes";
  AddRule(GroupProvince(), "院校专业组", 10);
  SaveActiveScore(GroupProvince());
  AddPlans(GroupProvince(), {{"A", "01", "A1", 0},
                             {"A", "01", "A2", 60},
                             {"A", "02", "A3", 95},
                             {"B", "01", "B1", 60},
                             {"B", "01", "B2", 80},
                             {"C", "01", "C1", 95},
                             {"D", "01", "D1", 60}});
  const auto oddsOf = [this](const std::string& id) {
    const auto reply = Call("GET", "/api/user/volunteer/" + id + "/odds");
    EXPECT_EQ(reply.status, 200) << reply.raw;
    return reply;
  };
  const auto figure = [](const JsonValue& odds, std::size_t group, const char* key) {
    return odds.find("groups")->asArray().at(group).find(key)->asDouble();
  };
  for (const bool accepts : {true, false}) {
    SCOPED_TRACE(accepts ? "accepts reassignment" : "refuses reassignment");
    const std::string fctj = accepts ? "1" : "0";
    const auto made =
        Call("POST", "/api/user/volunteer", FormBody({"A:A1:" + fctj, "B:B1", "B:B2", "C:C1"}));
    ASSERT_EQ(made.status, 200) << made.raw;
    const auto reply = oddsOf(made.Data().find("id")->asString());
    const JsonValue& odds = reply.Data();
    EXPECT_EQ(odds.find("formRule")->asString(), "平行");
    const auto& groups = odds.find("groups")->asArray();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].find("schoolCode")->asString(), Code("A"));
    EXPECT_EQ(groups[0].find("groupCode")->asString(), "01");
    EXPECT_EQ(groups[0].find("fctj")->asInt(), accepts ? 1 : 0);
    EXPECT_EQ(record::ToJson(*groups[1].find("indexs")), "[2,3]");
    EXPECT_EQ(odds.find("landing")->asArray().at(0).find("landingProbability")->asDouble(), 0);
    const double through =
        figure(odds, 0, accepts ? "reassignedProbability" : "rejectedProbability");
    EXPECT_NEAR(through, 0.6, DrawTolerance(0.6));
    EXPECT_EQ(figure(odds, 0, accepts ? "rejectedProbability" : "reassignedProbability"), 0);
    EXPECT_EQ(figure(odds, 0, "landingProbability"), accepts ? through : 0);
    // Sent back from A/01, the student reaches no later group: those draws slide.
    const double slide = odds.find("slideProbability")->asDouble();
    if (accepts) {
      EXPECT_LT(slide, 0.05);
      EXPECT_EQ(odds.find("expectedEntry")->asInt(), 2) << "B1 after the reassignment";
    } else {
      EXPECT_GT(slide, through);
    }
  }

  // The same stored form under a sequential rule: the first group is filed alike, the later one
  // takes fewer students, and about 17% of the years slide instead of 4%.
  const auto made = Call("POST", "/api/user/volunteer", FormBody({"D:D1", "C:C1"}));
  ASSERT_EQ(made.status, 200) << made.raw;
  const std::string id = made.Data().find("id")->asString();
  const auto parallel = oddsOf(id);
  const auto slideAdvice = [&] {
    const auto check = Call("GET", "/api/user/volunteer/" + id + "/check");
    EXPECT_EQ(check.status, 200) << check.raw;
    for (const auto& a : check.Data().asArray())
      if (a.find("code")->asString() == "slide_risk") return a.find("message")->asString();
    return std::string();
  };
  EXPECT_EQ(slideAdvice(), "");
  ASSERT_TRUE(db_->exec("UPDATE zq_province_rule SET form_rule = '顺序' WHERE province = ?",
                        {GroupProvince()}));
  const auto sequential = oddsOf(id);
  EXPECT_EQ(sequential.Data().find("formRule")->asString(), "顺序");
  const auto landing = [](const Reply& r, std::size_t i) {
    return r.Data().find("landing")->asArray().at(i).find("landingProbability")->asDouble();
  };
  EXPECT_EQ(landing(sequential, 0), landing(parallel, 0));
  EXPECT_LT(landing(sequential, 1), landing(parallel, 1));
  const double before = parallel.Data().find("slideProbability")->asDouble();
  const double after = sequential.Data().find("slideProbability")->asDouble();
  EXPECT_NEAR(before, 0.0405, DrawTolerance(0.0405));
  EXPECT_NEAR(after, 0.1709, DrawTolerance(0.1709));
  EXPECT_TRUE(slideAdvice().starts_with("按顺序志愿模拟 10000 次"));
}

// Provinces off, a province without a rule and one whose rule fills forms by school and major:
// the entries are taken as they come (no group rules), answered without groups. Runs on the
// documented tables too.
TEST_F(VolunteerGroupTest, FormsOutsideGroupProvincesKeepTheirEntries) {
  const bool full = HasProvinceData();
  const struct {
    std::string name;
    std::string home;
    bool withRule;
    std::string formUnit;  // empty: null
    bool subjectsChecked;
  } cases[] = {
      {"provinces off", "", false, "", false},
      {"a province without a rule", Home(), false, "", true},
      {"a province of school-major entries", Home(), true, "专业+院校", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.withRule && !full) continue;
    SetHomeProvince(c.home);
    const std::string province = c.withRule ? MajorProvince() : GroupProvince();
    (void)db_->exec("DELETE FROM zq_user_score WHERE create_by = ?", {Student()});
    (void)redis_->del("user:score:" + Student());
    (void)db_->exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id = ?", {ScoreID()});
    (void)db_->exec("DELETE FROM zq_school_major WHERE school_code LIKE ?", {run_ + "%"});
    if (c.withRule) AddRule(province, "专业+院校", 40);
    SaveActiveScore(province);
    std::vector<PlanSeed> seeds;
    for (int i = 1; i <= 7; ++i) seeds.push_back({"A", "01", "A" + std::to_string(i), 90.0 + i});
    seeds.push_back({"B", "01", "B1", 70, "物理"});
    AddPlans(c.home.empty() ? "" : province, seeds);

    const std::vector<std::string> entries = {"A:A1", "B:B1", "A:A2", "A:A3",
                                              "A:A4", "A:A5", "A:A6", "A:A7:0"};
    const auto made = Call("POST", "/api/user/volunteer", FormBody(entries));
    ASSERT_EQ(made.status, 200) << made.raw;
    const JsonValue& form = made.Data();
    EXPECT_EQ(MajorsOf(form),
              (std::vector<std::string>{"A1", "B1", "A2", "A3", "A4", "A5", "A6", "A7"}));
    EXPECT_TRUE(form.find("groups")->isNull());
    const auto* unit = form.find("formUnit");
    EXPECT_EQ(unit->isNull() ? std::string("<null>") : unit->asString(),
              c.formUnit.empty() ? std::string("<null>") : c.formUnit);

    const auto advice = Advice(form.find("id")->asString());
    EXPECT_EQ(advice.at("duplicate_school"), (std::vector<std::int64_t>{1, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(advice.at("no_reassignment"), (std::vector<std::int64_t>{8}));
    EXPECT_EQ(advice.count("subject_not_met"), c.subjectsChecked && full ? 1u : 0u);
    if (c.subjectsChecked && full) {
      EXPECT_EQ(advice.at("subject_not_met"), (std::vector<std::int64_t>{2}));
    }
  }
}

}  // namespace
