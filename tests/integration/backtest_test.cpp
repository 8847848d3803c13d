// The backtest against the real MariaDB: a province whose lines of three years and rank tables
// are made by hand, so that every simulated student's prediction, the Brier scores, the bands
// and the line rank errors can be worked out here; the stored bands are replaced, never added
// to, by a second run; and the list, explain and the form entries answer the stored rate of
// their band (null before a backtest is stored). Every test seeds rows of a province, category
// and school unique to the run and removes them afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"
#include "modules/admissions/zq_model_calibration.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_score_rank.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/forms/volunteer_controller.hpp"
#include "modules/recommend/backtest_service.hpp"
#include "modules/recommend/major_explain_controller.hpp"
#include "modules/recommend/model_calibration_mapper.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/scores/user_score_controller.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

namespace rec = modules::recommend;
using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqHistoryScoreControlLine;
using modules::admissions::ZqModelCalibration;
using modules::admissions::ZqSchoolMajor;
using modules::admissions::ZqScoreRank;
using record::JsonValue;

constexpr const char* kTable = "zq_calculation_major_2025_2";
constexpr const char* kCultural = "文*1+专*0";

double Phi(double z) {
  return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

// What a student of the fixture is predicted and whether the year's line admitted them.
struct Prediction {
  double probability;
  bool admitted;
};

double BrierOf(const std::vector<Prediction>& predictions) {
  double sum = 0;
  for (const auto& p : predictions) {
    const double miss = p.probability / 100 - (p.admitted ? 1 : 0);
    sum += miss * miss;
  }
  return sum / static_cast<double>(predictions.size());
}

class BacktestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = config::AppConfig();
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    if (!rec::ModelCalibrationMapper::Available(*db_) ||
        !modules::engine::RankTableMapper::Available(*db_) ||
        !db_->hasColumn(ZqHistoryMajorEnroll::TableName(), "exam_province"))
      GTEST_SKIP() << "the database has no rank or calibration table (documented tables only)";
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    open_ = true;
    run_ = common::NewUUID().substr(0, 8);
    province_ = "回测省" + run_;
    category_ = "回测类-" + run_;
    school_ = "T" + run_;
    // Provinces on, the replayed province not the home one: only its own rows are read.
    auto cfg = saved_;
    cfg.Season.HomeProvince = "北京";
    cfg.Season.HistoryYears = {"2025", "2024"};
    cfg.Season.ControlLineYear = "2026";
    config::SetAppConfig(cfg);

    auto scores = std::make_shared<const modules::scores::UserScoreService>(
        modules::scores::NewUserScoreService(*db_, *redis_));
    auto api = engine_.group("/api", {[](web::Context& c) {
                               common::LoginUser user;
                               user.ID = c.header("X-Test-User");
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    const auto keep = [&api, this](auto controller) {
      controller->RegisterRoutes(api);
      controllers_.push_back(std::shared_ptr<void>(std::move(controller)));
    };
    keep(modules::scores::NewUserScoreController(*db_, scores));
    keep(modules::recommend::NewUserMajorController(*db_, scores));
    keep(modules::recommend::NewMajorExplainController(*db_, scores));
    keep(modules::forms::NewVolunteerController(*db_, *redis_));
  }

  void TearDown() override {
    config::SetAppConfig(saved_);
    if (!open_) return;
    auto& db = *db_;
    (void)db.exec("DELETE FROM zq_score_rank WHERE exam_province = ?", {province_});
    (void)db.exec("DELETE FROM zq_model_calibration WHERE exam_province = ?", {province_});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE school_code = ?", {school_});
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code = ?", {school_});
    (void)db.exec("DELETE FROM zq_history_score_control_line WHERE professional_category = ?",
                  {category_});
    (void)db.exec(std::string("DELETE FROM ") + kTable + " WHERE school_code = ?", {school_});
    (void)db.exec(
        "DELETE FROM zq_volunteer_record WHERE volunteer_id IN (SELECT id FROM zq_volunteer "
        "WHERE create_by = ?)",
        {User()});
    (void)db.exec("DELETE FROM zq_volunteer WHERE create_by = ?", {User()});
    (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {User()});
    (void)redis_->del(modules::scores::kUserScoreKeyPrefix + User());
  }

  [[nodiscard]] std::string User() const { return "backtest-" + run_; }

  // A cultural rank table of the province's 文科 students of the run's category: ten students
  // on every whole score from `top` down to `top` − 299, so a score s has rank 10 × (top + 1 − s).
  void SeedRankTable(const std::string& year, int top) {
    std::vector<ZqScoreRank> rows;
    for (int i = 0; i < 300; ++i) {
      ZqScoreRank r;
      r.ID = common::NewUUID();
      r.ExamProvince = province_;
      r.Year = year;
      r.Category = "文科";
      r.MajorType = category_;
      r.ScoreKind = "cultural";
      r.Score = top - i;
      r.Count = 10;
      r.Cumulative = 10 * (i + 1);
      rows.push_back(std::move(r));
    }
    ASSERT_TRUE(db::InsertBatches(*db_, ZqScoreRank::TableName(), rows, 500).ok());
  }

  void SeedLine(const std::string& major, const std::string& year, double admission, double control,
                const std::string& op = kCultural) {
    ZqHistoryMajorEnroll h;
    h.ID = common::NewUUID();
    h.SchoolCode = school_;
    h.MajorName = major;
    h.MajorType = category_;
    h.Category = "文科";
    h.Batch = "本科";
    h.Year = year;
    h.AdmissionLine = admission;
    h.ControlLine = control;
    h.ProbabilityOperator = op;
    h.RulesEnrollProbability = "专过文排";
    h.ExamProvince = province_;
    ASSERT_TRUE(db::Insert(*db_, ZqHistoryMajorEnroll::TableName(), h).ok());
  }

  // 2093 replayed from 2092 and 2091. Tables: 2093 tops at 600 (rank 10 × (601 − s)), 2092 at
  // 590, 2091 at 595.
  //  绘画: lines 501 (2093), 485 (2092), 502 (2091) over control lines 460, 440, 447: margins
  //        45 and 55, 50 on average; line ranks 1000, 1060, 940 (mean 1000, spread 84.85).
  //  雕塑: lines 521 (2093), 513 (2092, no control line: the line model has no history);
  //        line ranks 800 and 780, one year: the province's spread, 84.85.
  //  书法: a mixed expression, so no rank table: not replayed.
  void SeedReplayedYear() {
    SeedRankTable("2093", 600);
    SeedRankTable("2092", 590);
    SeedRankTable("2091", 595);
    SeedLine("绘画", "2093", 501, 460);
    SeedLine("绘画", "2092", 485, 440);
    SeedLine("绘画", "2091", 502, 447);
    SeedLine("雕塑", "2093", 521, 460);
    SeedLine("雕塑", "2092", 513, 0);
    SeedLine("书法", "2093", 500, 460, "文*0.5+专*0.5");
    SeedLine("书法", "2092", 490, 450, "文*0.5+专*0.5");
  }

  [[nodiscard]] rec::BacktestReport Replay(rec::BacktestModels models = {}) const {
    auto report = rec::BacktestService(*db_).Run({province_, "2093", models});
    EXPECT_TRUE(report.ok()) << report.error().message;
    return report.ok() ? std::move(report).value() : rec::BacktestReport{};
  }

  [[nodiscard]] std::vector<ZqModelCalibration> StoredRows() const {
    auto rs = db_->query("SELECT * FROM zq_model_calibration WHERE exam_province = ?", {province_});
    EXPECT_TRUE(rs.ok());
    auto rows = db::ReadRecords<ZqModelCalibration>(*rs);
    EXPECT_TRUE(rows.ok());
    return rows.ok() ? *rows : std::vector<ZqModelCalibration>{};
  }

  struct Reply {
    int status = 0;
    std::string raw;
    JsonValue body;
    [[nodiscard]] const JsonValue* data() const { return body.find("data"); }
  };

  Reply Send(const std::string& method, const std::string& target, const std::string& body = {}) {
    web::Request req;
    req.method = method;
    req.target = target;
    req.headers = {{"X-Test-User", User()}, {"Content-Type", "application/json"}};
    req.body = body;
    req.peerIp = "127.0.0.1";
    const auto resp = engine_.serve(std::move(req));
    Reply reply{resp.status == 0 ? 200 : resp.status, resp.body, {}};
    if (auto parsed = record::ParseJson(resp.body)) reply.body = std::move(*parsed);
    return reply;
  }

  // Saves the student's score (文科 480/228) of `province`.
  Reply Save(const std::string& province) {
    return Send(
        "POST", "/api/user/score/save-score",
        R"({"CognitioPolyclinic":"文科","SubjectList":["历史","地理"],"ProfessionalCategory":")" +
            category_ +
            R"(","ProfessionalCategoryChildren":[],"ProfessionalCategoryChildrenScore":{},)"
            R"("ProfessionalScore":228,"CulturalScore":480,"EnglishScore":100,"ChineseScore":100,)"
            R"("Province":")" +
            province + R"("})");
  }

  // The one row of the student's list, its explanation and its entry in a new form.
  struct Answers {
    Reply list;
    Reply explained;
    Reply form;

    [[nodiscard]] std::vector<std::pair<const JsonValue*, std::string>> Rows() const {
      std::vector<std::pair<const JsonValue*, std::string>> out;
      const auto* items = list.data() != nullptr ? list.data()->find("list") : nullptr;
      items = items != nullptr ? items->find("items") : nullptr;
      if (items != nullptr && items->isArray() && items->asArray().size() == 1)
        out.emplace_back(&items->asArray()[0], "list");
      if (explained.data() != nullptr && explained.data()->isObject())
        out.emplace_back(explained.data(), "explain");
      const auto* entries = form.data() != nullptr ? form.data()->find("entries") : nullptr;
      if (entries != nullptr && entries->isArray() && entries->asArray().size() == 1)
        out.emplace_back(&entries->asArray()[0], "form entry");
      EXPECT_EQ(out.size(), 3u) << list.raw << "\n" << explained.raw << "\n" << form.raw;
      return out;
    }
  };

  Answers Answer() {
    Answers a{Send("GET", "/api/user/major/list?size=10"),
              Send("GET", "/api/user/major/explain?schoolCode=" + school_ + "&majorCode=M1"),
              Send("POST", "/api/user/volunteer",
                   R"({"volunteerName":"回测","entries":[{"schoolCode":")" + school_ +
                       R"(","majorCode":"M1","fctj":1}]})")};
    EXPECT_EQ(a.list.status, 200) << a.list.raw;
    EXPECT_EQ(a.explained.status, 200) << a.explained.raw;
    EXPECT_EQ(a.form.status, 200) << a.form.raw;
    return a;
  }

  config::AppConfigRecord saved_;
  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  std::string province_;
  std::string category_;
  std::string school_;
  web::Engine engine_;
  std::vector<std::shared_ptr<void>> controllers_;
};

// The students of a major stand at 0.4 … 2 times its line rank; in the 2093 table a rank r is
// the score 601 − r / 10.
std::vector<double> ScoresAround(double lineRank) {
  std::vector<double> scores;
  for (const double m : {0.4, 0.6, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 2.0})
    scores.push_back(601 - lineRank * m / 10);
  return scores;
}

const rec::ModelOutcome* ModelNamed(const rec::BacktestReport& report, std::string_view name) {
  for (const auto& m : report.Models)
    if (m.Model == name) return &m;
  return nullptr;
}

TEST_F(BacktestTest, ReplaysTheYearAgainstItsRealLinesWithTheAnswerWorkedOutByHand) {
  SeedReplayedYear();
  const auto report = Replay();
  EXPECT_EQ(report.Province, province_);
  EXPECT_EQ(report.PriorYears, (std::vector<std::string>{"2092", "2091"}));
  EXPECT_EQ(report.MajorsWithLine, 3);
  EXPECT_EQ(report.MajorsReplayed, 2);
  EXPECT_EQ(report.Students, 18);
  EXPECT_EQ(report.NotReplayed, (std::map<std::string, std::int64_t>{{"no_score_kind", 1}}));

  // Every student of the fixture: a score admitted at or above the 2093 line, below the 2093
  // control line (460) nothing; the line model (CommonCheckEnrollProbability): margin over the
  // control line ÷ the past margin (50) × 75, held within [0, 95]; the rank model:
  // Φ((mean past line rank − rank) / spread) × 100, held at 95.
  const double spread = std::sqrt(60.0 * 60 + 60.0 * 60);  // 84.85: above its floor of 50
  std::vector<Prediction> line;
  std::vector<Prediction> rank;
  const auto clamp = [](double p) { return std::min(95.0, std::max(0.0, p)); };
  for (const double s : ScoresAround(1000)) {  // 绘画: 561, 541, …, 401
    const bool admitted = s >= 501;
    line.push_back({s < 460 ? 0 : clamp((s - 460) / 50 * 75), admitted});
    rank.push_back({s < 460 ? 0 : clamp(100 * Phi((1000 - 10 * (601 - s)) / spread)), admitted});
  }
  for (const double s : ScoresAround(800)) {  // 雕塑: 569, 553, …, 441
    rank.push_back({s < 460 ? 0 : clamp(100 * Phi((780 - 10 * (601 - s)) / spread)), s >= 521});
  }

  const auto* lineModel = ModelNamed(report, "line");
  ASSERT_NE(lineModel, nullptr);
  EXPECT_EQ(lineModel->Majors, 1);
  EXPECT_EQ(lineModel->Students, 9);
  EXPECT_EQ(lineModel->Skipped, (std::map<std::string, std::int64_t>{{"no_history", 1}}));
  EXPECT_NEAR(lineModel->Brier, BrierOf(line), 1e-9);
  // 95, 95 | 91.5, 76.5 | 61.5 | 46.5, 24, 0, 0: the first five admitted.
  const struct {
    const char* band;
    std::int64_t count;
    double mean;
    double rate;
  } lineBands[] = {{"难录取", 4, (46.5 + 24) / 4, 0},
                   {"可冲击", 1, 61.5, 1},
                   {"较稳妥", 2, (91.5 + 76.5) / 2, 1},
                   {"可保底", 2, 95, 1}};
  ASSERT_EQ(lineModel->Bands.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(lineBands[i].band);
    EXPECT_EQ(lineModel->Bands[i].Band, lineBands[i].band);
    EXPECT_EQ(lineModel->Bands[i].Count, lineBands[i].count);
    EXPECT_NEAR(lineModel->Bands[i].PredictedMean, lineBands[i].mean, 1e-9);
    EXPECT_DOUBLE_EQ(lineModel->Bands[i].ObservedRate, lineBands[i].rate);
  }
  // The line expected at 460 + 50 = 510, rank 910; it stood at 1000.
  EXPECT_DOUBLE_EQ(lineModel->LineRankError, 90);

  const auto* rankModel = ModelNamed(report, "rank");
  ASSERT_NE(rankModel, nullptr);
  EXPECT_EQ(rankModel->Majors, 2);
  EXPECT_EQ(rankModel->Students, 18);
  EXPECT_TRUE(rankModel->Skipped.empty());
  EXPECT_NEAR(rankModel->Brier, BrierOf(rank), 1e-9);
  // Hard: 50 and 40.7 admitted, eight others not; no 可冲击; 88.1 and 76.0, both admitted; six
  // at 95, all admitted.
  const std::int64_t rankCounts[] = {10, 0, 2, 6};
  const double rankRates[] = {0.2, 0, 1, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rankModel->Bands[i].Count, rankCounts[i]) << i;
    EXPECT_DOUBLE_EQ(rankModel->Bands[i].ObservedRate, rankRates[i]) << i;
  }
  EXPECT_NEAR(rankModel->Bands[2].PredictedMean,
              (100 * Phi(100 / spread) + 100 * Phi(60 / spread)) / 2, 1e-9);
  // 绘画 expected at 1000 (it was), 雕塑 at 780 (it stood at 800).
  EXPECT_DOUBLE_EQ(rankModel->LineRankError, 10);
}

TEST_F(BacktestTest, StoringReplacesTheRowsOfTheProvinceYearAndModel) {
  SeedReplayedYear();
  const rec::BacktestService service(*db_);
  const auto first = service.Store(Replay());
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(first->Written, 7);  // four line bands, three rank bands (no 可冲击 student)
  EXPECT_EQ(first->Replaced, 0);
  const auto rowsBefore = StoredRows();
  ASSERT_EQ(rowsBefore.size(), 7u);
  std::set<std::string> idsBefore;
  for (const auto& r : rowsBefore) {
    idsBefore.insert(r.ID);
    EXPECT_EQ(r.Year, "2093");
    if (r.Model == "line" && r.Band == "可冲击") {
      EXPECT_DOUBLE_EQ(r.PredictedMean, 61.5);
      EXPECT_DOUBLE_EQ(r.ObservedRate, 1);
      EXPECT_EQ(r.Count, 1);
    }
  }

  // Another year's rows and the other model's stay; the replayed ones are replaced.
  ZqModelCalibration older;
  older.ID = common::NewUUID();
  older.ExamProvince = province_;
  older.Year = "2092";
  older.Model = "line";
  older.Band = "难录取";
  older.ObservedRate = 0.5;
  older.Count = 8;
  ASSERT_TRUE(db::Insert(*db_, ZqModelCalibration::TableName(), older).ok());
  const auto again = service.Store(Replay({.Line = true, .Rank = false}));
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_EQ(again->Written, 4);
  EXPECT_EQ(again->Replaced, 4);
  const auto rowsAfter = StoredRows();
  EXPECT_EQ(rowsAfter.size(), 8u);
  int replaced = 0;
  for (const auto& r : rowsAfter) {
    const bool kept = idsBefore.contains(r.ID);
    if (r.Model == "rank") {
      EXPECT_TRUE(kept) << "the rank rows were not replayed";
    }
    if (r.Model == "line" && r.Year == "2093") replaced += kept ? 0 : 1;
    if (r.Year == "2092") {
      EXPECT_EQ(r.ID, older.ID);
    }
  }
  EXPECT_EQ(replaced, 4);
}

TEST_F(BacktestTest, AYearWithoutLinesOfTheProvinceIsRefused) {
  SeedReplayedYear();
  const struct {
    std::string province;
    std::string year;
  } cases[] = {{province_, "2080"}, {"没有的省" + run_, "2093"}};
  for (const auto& c : cases) {
    auto report = rec::BacktestService(*db_).Run({c.province, c.year, {}});
    ASSERT_FALSE(report.ok()) << c.province << " " << c.year;
    EXPECT_EQ(report.error().kind, base::Error::Kind::NotFound);
    EXPECT_EQ(report.error().message, c.province + " 没有 " + c.year +
                                          " 年的录取线（该考试省份有录取规则且录取线大于 0 "
                                          "的历年录取数据），无法回测");
  }
  EXPECT_TRUE(StoredRows().empty());
}

// The student of the list: 文科 480/228 in the replayed province, a 文过专排 plan over 2025 and
// 2024 lines 240 and 230 (control 200) and this year's line 200: 60, 可冲击.
TEST_F(BacktestTest, ListExplainAndFormsAnswerTheStoredRateOfTheirBand) {
  ZqSchoolMajor plan;
  plan.ID = run_ + "-plan";
  plan.SchoolCode = school_;
  plan.MajorCode = "M1";
  plan.MajorName = "美术学";
  plan.EnrollmentCode = "E1";
  plan.MajorType = category_;
  plan.Category = "文科";
  plan.Batch = "本科";
  plan.State = "1";
  plan.PlanNum = 2;
  plan.PrivateRulesEnrollProbability = "文过专排";
  plan.RulesEnrollProbability = "文过专排";
  plan.ExamProvince = province_;
  ASSERT_TRUE(db::Insert(*db_, ZqSchoolMajor::TableName(), plan).ok());
  SeedLine("美术学", "2025", 240, 200, "文*0+专*1");
  SeedLine("美术学", "2024", 230, 200, "文*0+专*1");
  ZqHistoryScoreControlLine control;
  control.ID = common::NewUUID();
  control.Year = "2026";
  control.ProfessionalCategory = category_;
  control.Category = "文科";
  control.Batch = "本科";
  control.CulturalScore = 430;
  control.SpecialScore = 200;
  control.ExamProvince = province_;
  ASSERT_TRUE(db::Insert(*db_, ZqHistoryScoreControlLine::TableName(), control).ok());
  const auto saved = Save(province_);
  ASSERT_EQ(saved.status, 200) << saved.raw;

  const auto before = Answer();
  for (const auto& [row, where] : before.Rows()) {
    SCOPED_TRACE(where);
    EXPECT_EQ(row->find("band")->asString(), "可冲击");
    ASSERT_NE(row->find("observedRate"), nullptr) << "the key is always answered";
    EXPECT_TRUE(row->find("observedRate")->isNull()) << "no backtest stored yet";
    EXPECT_TRUE(row->find("observedNote")->isNull());
  }

  // The stored backtest of 2093 (its line model saw one 可冲击 student, admitted), an older
  // year's with another rate, and a newer year's of the rank model, which this row's
  // probability does not come from.
  SeedReplayedYear();
  const rec::BacktestService service(*db_);
  ASSERT_TRUE(service.Store(Replay()).ok());
  for (const auto& [year, model, rate] :
       {std::tuple{"2090", "line", 0.25}, std::tuple{"2096", "rank", 0.3}}) {
    ZqModelCalibration other;
    other.ID = common::NewUUID();
    other.ExamProvince = province_;
    other.Year = year;
    other.Model = model;
    other.Band = "可冲击";
    other.ObservedRate = rate;
    other.Count = 40;
    ASSERT_TRUE(db::Insert(*db_, ZqModelCalibration::TableName(), other).ok());
  }
  const auto after = Answer();
  for (const auto& [row, where] : after.Rows()) {
    SCOPED_TRACE(where);
    ASSERT_TRUE(row->find("observedRate")->isNumber());
    EXPECT_DOUBLE_EQ(row->find("observedRate")->asDouble(), 1);
    EXPECT_EQ(row->find("observedNote")->asString(),
              "过去回测中，该档位的预测有 100% 被录取（1 个样本）");
  }

  // With provinces off a score of any province reads the backtests of every province, as it
  // reads every plan.
  auto off = config::AppConfig();
  off.Season.HomeProvince.clear();
  config::SetAppConfig(off);
  const auto resaved = Save("别的省" + run_);
  ASSERT_EQ(resaved.status, 200) << resaved.raw;
  const auto list = Send("GET", "/api/user/major/list?size=10");
  const auto* items = list.data() != nullptr ? list.data()->find("list") : nullptr;
  items = items != nullptr ? items->find("items") : nullptr;
  ASSERT_TRUE(items != nullptr && items->isArray() && items->asArray().size() == 1) << list.raw;
  EXPECT_EQ(items->asArray()[0].find("observedRate")->asDouble(), 1) << list.raw;
}

}  // namespace
