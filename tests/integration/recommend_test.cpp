// The recommended-major query and its endpoint against the real test MariaDB and Redis: band
// bounds, filters, page window, order, history, errors. Every test seeds rows under a score id
// and school codes unique to the run and removes exactly those rows afterwards.
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "cache/redis.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/login_user.hpp"
#include "common/response.hpp"
#include "config/config.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_calculation_major.hpp"
#include "modules/admissions/zq_history_major_enroll.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_user_score.hpp"
#include "modules/engine/candidate_mapper.hpp"
#include "modules/recommend/major_recommender.hpp"
#include "modules/recommend/user_major_controller.hpp"
#include "modules/recommend/user_major_dto.hpp"
#include "modules/scores/user_score_service.hpp"
#include "record/json_value.hpp"
#include "record/time.hpp"
#include "support/test_env.hpp"
#include "support/zip_reader.hpp"
#include "web/engine.hpp"

namespace {

namespace zdto = modules::recommend;
using modules::admissions::ZqCalculationMajor;
using modules::admissions::ZqHistoryMajorEnroll;
using modules::admissions::ZqUserScore;
using modules::recommend::RecommendQuery;
using record::JsonValue;

// The cleanup and the NULL update below spell this name out in their SQL, so a change here has to
// be made there too.
constexpr const char* kTable = "zq_calculation_major_2025_2";
constexpr const char* kMajorType = "美术类";
constexpr const char* kCategory = "历史类";

// One calculation row to seed; `school` is a suffix of the run's school-code prefix.
struct MajorSeed {
  std::string school;
  std::string majorCode;
  std::string majorName;
  std::optional<double> probability;  // nullopt: NULL
  // From here on the fields have defaults, so a seed may stop at its probability: {"A", "M1",
  // "b1", 59.99} becomes a listed 本科 row with three places.
  std::string batch = "本科";
  std::string state = "1";
  std::string typeChild{};
  std::int64_t planNum = 3;
};

// The last two numbers may be left out. An admission line of 0 keeps a row from being attached to
// its major.
struct HistorySeed {
  std::string school;
  std::string majorName;
  std::string batch;
  std::string year;
  double admissionLine = 0;
  std::int64_t enrollNum = 0;
};

// "school/major" of each row, in page order.
std::vector<std::string> Codes(const std::vector<zdto::UserMajorDTO>& rows,
                               const std::string& prefix) {
  std::vector<std::string> out;
  // Cuts the run's prefix so that expectations can say "A/M1". A code shorter than the prefix
  // would make substr throw, so rows must come from this run's seeds.
  for (const auto& r : rows) out.push_back(r.SchoolCode.substr(prefix.size()) + "/" + r.MajorCode);
  return out;
}

// Fixes the order in which expected counts are written: Hard, Risky, Stable, Safe. A row with a
// NULL probability is in none of them, so the sum can be below the total.
std::vector<std::int64_t> Bands(const zdto::ProbabilityCountDTO& c) {
  return {c.Hard, c.Risky, c.Stable, c.Safe};
}

// AddMajors writes rows under scoreId_ and Query selects by it, so a test can seed rows for a
// second score by changing scoreId_ for a while. Everything stored carries the run's id in a
// column that TearDown can match.
class RecommendTest : public ::testing::Test {
 protected:
  // open_ becomes true only after both servers have answered. GoogleTest runs TearDown even when
  // an assertion here fails, and the flag keeps it from using a null db_.
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase([](db::Options& o) {
      o.maxOpenConns = 6;  // three statements per query run at once
      o.maxIdleConns = 3;
    });
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(opened).value();
    redis_ = test_support::OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable";
    open_ = true;
    // Used as a LIKE prefix in the cleanup, where hexadecimal characters bring no wildcards with
    // them.
    run_ = "R" + common::NewUUID().substr(0, 8);
    scoreId_ = "rec-" + run_;
  }

  // Results are ignored so that one failed delete does not keep the others from running. The
  // prefix match on score_id also takes rows of scores whose id is scoreId_ plus a suffix.
  void TearDown() override {
    if (!open_) return;
    auto& db = *db_;
    (void)db.exec("DELETE FROM zq_calculation_major_2025_2 WHERE score_id LIKE ?",
                  {scoreId_ + "%"});
    (void)db.exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school WHERE id LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_history_major_enroll WHERE school_code LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_school_major WHERE school_code LIKE ?", {run_ + "%"});
    (void)db.exec("DELETE FROM zq_user_score WHERE create_by = ?", {UserId()});
    (void)redis_->del("user:score:" + UserId());
  }

  [[nodiscard]] std::string Code(const std::string& school) const { return run_ + school; }
  // Ties together the logged-in user, the create_by of saved scores and the cache key, and
  // TearDown removes the last two by it.
  [[nodiscard]] std::string UserId() const { return "user-" + run_; }

  // A school with its name, reached through `childRows` school-child rows of its code.
  void AddSchool(const std::string& school, const std::string& name, int childRows = 1) {
    const std::string id = Code(school) + "-school";
    ASSERT_TRUE(db_->exec("INSERT INTO zq_school (id, school_name) VALUES (?, ?)", {id, name}));
    // Several child rows with one code would multiply the majors in a plain join; tests pass 2 to
    // show that each major is still listed once.
    for (int i = 0; i < childRows; ++i) {
      ASSERT_TRUE(db_->exec(
          "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
          {Code(school) + "-child" + std::to_string(i), id, name, Code(school)}));
    }
  }

  // A school with its facts behind one school-child row whose id sorts as `childId`; several
  // calls with one code and different schools give a code several school-child rows.
  void AddSchoolFacts(const std::string& school, const std::string& schoolKey,
                      const std::string& childId, const std::string& province,
                      const std::string& nature, const std::string& type) {
    // The key is part of the id and of the name, so one code can have several schools and a test
    // can tell which was picked: key "s1" gives "学院s1".
    const std::string id = Code(school) + "-" + schoolKey;
    ASSERT_TRUE(
        db_->exec("INSERT INTO zq_school (id, school_name, school_icon, province, school_nature, "
                  "institution_type) VALUES (?,?,?,?,?,?)",
                  {id, "学院" + schoolKey, "icon-" + schoolKey, province, nature, type}));
    ASSERT_TRUE(db_->exec(
        "INSERT INTO zq_school_child (id, school_id, school_name, school_code) VALUES (?,?,?,?)",
        {Code(school) + "-" + childId, id, "学院" + schoolKey, Code(school)}));
  }

  // Every row of the query, read page by page with `size` rows a page.
  [[nodiscard]] std::vector<zdto::UserMajorDTO> AllPages(RecommendQuery q, int size) const {
    std::vector<zdto::UserMajorDTO> rows;
    // q is a copy, so the caller's page and size stay as they were.
    q.Size = size;
    for (q.Page = 1;; ++q.Page) {
      auto page = Recommend(q);
      // A page past the end is empty and ends the loop: 23 rows at 4 a page fill six pages, and
      // the seventh stops it.
      if (page.Rows.empty()) break;
      for (auto& r : page.Rows) rows.push_back(std::move(r));
      // Without this cap the loop would not end if the query ignored the page number.
      if (q.Page > 100) break;
    }
    return rows;
  }

  void AddMajors(const std::vector<MajorSeed>& seeds) {
    std::vector<ZqCalculationMajor> rows;
    // The record's probability is a plain number and cannot be NULL. Such rows go in with 0 and
    // are set to NULL by id after the insert.
    std::vector<std::string> nullIds;
    for (const auto& s : seeds) {
      ZqCalculationMajor r;
      r.ID = common::NewUUID();
      r.ScoreID = scoreId_;
      r.SchoolCode = Code(s.school);
      r.MajorCode = s.majorCode;
      r.MajorName = s.majorName;
      r.Detail = "detail of " + s.majorCode;
      r.Category = kCategory;
      r.MajorType = kMajorType;
      r.Batch = s.batch;
      r.State = s.state;
      r.PlanNum = s.planNum;
      r.MajorTypeChild = s.typeChild;
      // 512.5 has an exact binary form, so tests can compare it with plain equality after the trip
      // through the database.
      r.StudentOldConvertedScore = 512.5;
      r.EnrollProbability = s.probability.value_or(0);
      if (!s.probability) nullIds.push_back(r.ID);
      rows.push_back(std::move(r));
    }
    // A failed ASSERT in a helper leaves the helper and not the test, which runs on with its data
    // incomplete; the first failure reported is the one to read.
    ASSERT_TRUE(db::InsertBatches(*db_, kTable, rows, 100).ok());
    // An empty list after IN is not valid SQL, so the update is skipped when no seed asks for
    // NULL.
    if (!nullIds.empty()) {
      ASSERT_TRUE(db_->exec(
          "UPDATE zq_calculation_major_2025_2 SET enroll_probability = NULL WHERE id IN ?",
          {db::Value(nullIds)}));
    }
  }

  void AddHistory(const std::vector<HistorySeed>& seeds) {
    std::vector<ZqHistoryMajorEnroll> rows;
    for (const auto& s : seeds) {
      ZqHistoryMajorEnroll h;
      h.ID = common::NewUUID();
      h.SchoolCode = Code(s.school);
      h.MajorName = s.majorName;
      // Type and category are the same as in AddMajors, so whether a history row fits a major is
      // decided by school, name, batch and year.
      h.MajorType = kMajorType;
      h.Category = kCategory;
      h.Batch = s.batch;
      h.Year = s.year;
      // Built from the year so that a test can see which row was attached: "E2025" can come just
      // from the 2025 seed.
      h.EnrollmentCode = "E" + s.year;
      h.RulesEnrollProbability = "文过专排";
      h.ProbabilityOperator = "文*0+专*1";
      h.AdmissionLine = s.admissionLine;
      h.ControlLine = 200;
      h.EnrollNum = s.enrollNum;
      rows.push_back(std::move(h));
    }
    ASSERT_TRUE(db::InsertBatches(*db_, ZqHistoryMajorEnroll::TableName(), rows, 100).ok());
  }

  // The defaults are the first page at the largest size the query grants, so up to 100 seeded rows
  // can be checked with one call.
  [[nodiscard]] RecommendQuery Query() const {
    RecommendQuery q;
    q.Page = 1;
    q.Size = 100;
    q.ScoreID = scoreId_;
    q.ProfessionalCategory = kMajorType;
    q.CalculationTableName = kTable;
    return q;
  }

  [[nodiscard]] zdto::RecommendMajorPage Recommend(const RecommendQuery& q) const {
    auto page = modules::recommend::MajorRecommender(*db_).List(q);
    // The streamed message is evaluated only when the expectation fails, so error() is not called
    // on a good result.
    EXPECT_TRUE(page.ok()) << page.error().message;
    // After an error an empty page is returned, which also ends the loop in AllPages.
    return page.ok() ? std::move(page).value() : zdto::RecommendMajorPage{};
  }

  std::unique_ptr<db::Database> db_;
  std::unique_ptr<cache::Redis> redis_;
  bool open_ = false;
  std::string run_;
  std::string scoreId_;
};

// The seven band bounds: each lower bound belongs to its band; NULL is counted in the total only.
std::vector<MajorSeed> BoundSeeds() {
  // The bands are below 60, from 60, from 73 and from 93. 59.99 is hard, 60 and 72.99 risky, 73
  // and 92.99 stable, 93 safe: counts 1, 2, 2, 1 and a total of 7 with the NULL row. Other tests
  // use the names too, such as b3 and b6.
  return {{"A", "M1", "b1", 59.99},       {"A", "M2", "b2", 60},    {"A", "M3", "b3", 72.99},
          {"A", "M4", "b4", 73},          {"A", "M5", "b5", 92.99}, {"A", "M6", "b6", 93},
          {"A", "M7", "b7", std::nullopt}};
}

TEST_F(RecommendTest, BandBoundsAreCountedAndFilterOnlyThePage) {
  AddSchool("A", "测试学院");
  AddMajors(BoundSeeds());
  // The band word picks rows for the page, while total and counts stay those of the whole score:
  // 可冲击 lists two rows beside a total of 7. An unknown word filters nothing instead of giving an
  // empty page.
  const struct {
    std::string probability;
    std::vector<std::string> page;
  } cases[] = {
      {"", {"A/M6", "A/M5", "A/M4", "A/M3", "A/M2", "A/M1", "A/M7"}},
      {"难录取", {"A/M1"}},
      {"可冲击", {"A/M3", "A/M2"}},
      {"较稳妥", {"A/M5", "A/M4"}},
      {"可保底", {"A/M6"}},
      {"保底", {"A/M6", "A/M5", "A/M4", "A/M3", "A/M2", "A/M1", "A/M7"}},  // no such band word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("probability=" + c.probability);
    auto q = Query();
    q.Probability = c.probability;
    const auto page = Recommend(q);
    EXPECT_EQ(page.Total, 7);
    EXPECT_EQ(Bands(page.ProbCount), (std::vector<std::int64_t>{1, 2, 2, 1}));
    EXPECT_EQ(Codes(page.Rows, run_), c.page);
  }
}

// Probability falls first: 99, then the three rows at 80 ordered A/M1, A/M2, B/M1, then 10, and
// the NULL last. The row in state 0 is missing from the total as well, so seven seeds give 6.
TEST_F(RecommendTest, RowsComeBestChanceFirstThenBySchoolAndMajor) {
  AddSchool("A", "甲学院");
  AddSchool("B", "乙学院");
  AddMajors({{"B", "M1", "x", 80},
             {"A", "M2", "x", 80},
             {"A", "M1", "x", 80},
             {"B", "M0", "x", std::nullopt},
             {"A", "M9", "x", 10},
             {"B", "M5", "x", 99},
             {"A", "M3", "x", 50, "本科", "0"}});  // state 0: never listed
  const auto page = Recommend(Query());
  EXPECT_EQ(Codes(page.Rows, run_),
            (std::vector<std::string>{"B/M5", "A/M1", "A/M2", "B/M1", "A/M9", "B/M0"}));
  EXPECT_EQ(page.Total, 6);
  // Fields come from their labels, aliases included.
  ASSERT_FALSE(page.Rows.empty());
  const auto& first = page.Rows.front();
  EXPECT_EQ(first.SchoolName, "乙学院");
  EXPECT_EQ(first.Detail, "detail of M5");
  EXPECT_EQ(first.StudentScore, 512.5);
  EXPECT_EQ(first.EnrollProbability, 99);
  EXPECT_EQ(first.PlanNum, 3);
  EXPECT_EQ(first.Category, kCategory);
  EXPECT_EQ(first.State, "1");
}

TEST_F(RecommendTest, PageIsClampedToOneToAHundredRows) {
  AddSchool("A", "测试学院");
  std::vector<MajorSeed> seeds;
  std::vector<std::string> ordered;  // probabilities fall with the index
  for (int i = 0; i < 105; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "M%03d", i);
    // Steps of 0.5 run from 100 down to 48 without a tie, so the expected order depends on the
    // probability alone.
    seeds.push_back({"A", code, "m", 100.0 - i * 0.5});
    ordered.push_back(std::string("A/") + code);
  }
  AddMajors(seeds);
  const auto slice = [&](std::size_t from, std::size_t count) {
    return std::vector<std::string>(ordered.begin() + static_cast<long>(from),
                                    ordered.begin() + static_cast<long>(from + count));
  };
  // A size of zero or less reads as 10, one above 100 as 100, and a page below 1 as the first.
  // Page 11 at 10 a page holds the last five of 105 rows, and page 12 is empty though the total is
  // still 105.
  const struct {
    int page;
    int size;
    std::vector<std::string> rows;
  } cases[] = {
      {1, 0, slice(0, 10)},    {1, -5, slice(0, 10)},   {1, 500, slice(0, 100)},
      {2, 500, slice(100, 5)}, {-3, 10, slice(0, 10)},  {0, 10, slice(0, 10)},
      {3, 10, slice(20, 10)},  {11, 10, slice(100, 5)}, {12, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("page=" + std::to_string(c.page) + " size=" + std::to_string(c.size));
    auto q = Query();
    q.Page = c.page;
    q.Size = c.size;
    const auto page = Recommend(q);
    EXPECT_EQ(page.Total, 105);
    EXPECT_EQ(Codes(page.Rows, run_), c.rows);
  }
}

TEST_F(RecommendTest, KeywordAndBatchNarrowTotalCountsAndPage) {
  AddSchool("A", "青岚美术学院", 2);  // two school-child rows: each major still listed once
  AddSchool("B", "白鹭师范大学");
  AddMajors({{"A", "M1", "油画", 95, "本科提前批"},
             {"A", "M2", "雕塑", 65},
             {"B", "M1", "油画教育", 50},
             {"B", "M2", "音乐学", std::nullopt, "本科提前批"},
             {"B", "M3", "艺术%设计", 80}});
  // The keyword is looked for in the major's name and in the school's: 油画 finds majors of both
  // schools, 师范 finds what school B offers. That second case totals 3 but has two rows in bands,
  // because 音乐学 has no probability. A batch of just 批 filters nothing.
  const struct {
    std::string keyword;
    std::string batch;
    std::int64_t total;
    std::vector<std::int64_t> bands;
    std::vector<std::string> page;
  } cases[] = {
      {"", "", 5, {1, 1, 1, 1}, {"A/M1", "B/M3", "A/M2", "B/M1", "B/M2"}},
      {"油画", "", 2, {1, 0, 0, 1}, {"A/M1", "B/M1"}},
      {"青岚", "", 2, {0, 1, 0, 1}, {"A/M1", "A/M2"}},
      {"师范", "", 3, {1, 0, 1, 0}, {"B/M3", "B/M1", "B/M2"}},
      {"%", "", 1, {0, 0, 1, 0}, {"B/M3"}},  // wildcards in the keyword are literal
      {"_", "", 0, {0, 0, 0, 0}, {}},
      // A batch is matched whole, with or without "批": 本科 is not 本科提前批.
      {"", "本科提前批", 2, {0, 0, 0, 1}, {"A/M1", "B/M2"}},
      {"", "本科提前", 2, {0, 0, 0, 1}, {"A/M1", "B/M2"}},
      {"", "本科", 3, {1, 1, 1, 0}, {"B/M3", "A/M2", "B/M1"}},
      {"", "本科批", 3, {1, 1, 1, 0}, {"B/M3", "A/M2", "B/M1"}},
      {"", "提前", 0, {0, 0, 0, 0}, {}},
      {"", "批", 5, {1, 1, 1, 1}, {"A/M1", "B/M3", "A/M2", "B/M1", "B/M2"}},
      {"油画", "本科提前批", 1, {0, 0, 0, 1}, {"A/M1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("keyword=" + c.keyword + " batch=" + c.batch);
    auto q = Query();
    q.Keyword = c.keyword;
    q.Batch = c.batch;
    const auto page = Recommend(q);
    EXPECT_EQ(page.Total, c.total);
    EXPECT_EQ(Bands(page.ProbCount), c.bands);
    EXPECT_EQ(Codes(page.Rows, run_), c.page);
  }
}

TEST_F(RecommendTest, HistoryOfTheLastTwoYearsIsAttachedByNameAndBatch) {
  AddSchool("A", "测试学院");
  AddMajors({{"A", "M1", "油画", 90}, {"A", "M2", "雕塑", 80}});
  // Leaves the number of years to the configuration in force; the expectations below are for two,
  // counted back from 2025.
  AddHistory({{"A", "油画", "本科", "2025", 230},
              {"A", "油画", "本科", "2024", 220},
              {"A", "油画", "本科", "2023", 210},        // not one of the two years
              {"A", "油画", "本科提前批", "2025", 250},  // another batch
              {"A", "雕塑", "本科", "2025", 0}});        // no admission line: never attached
  const auto page = Recommend(Query());
  ASSERT_EQ(page.Rows.size(), 2u);
  const auto& painting = page.Rows[0];
  ASSERT_TRUE(painting.HistoryMajorEnrollMap.has_value());
  ASSERT_EQ(painting.HistoryMajorEnrollMap->size(), 2u);
  EXPECT_EQ(painting.HistoryMajorEnrollMap->at("2025").AdmissionLine, 230);
  EXPECT_EQ(painting.HistoryMajorEnrollMap->at("2025").EnrollmentCode, "E2025");
  EXPECT_EQ(painting.HistoryMajorEnrollMap->at("2024").AdmissionLine, 220);
  ASSERT_TRUE(page.Rows[1].HistoryMajorEnrollMap.has_value());
  // The only history of 雕塑 has no admission line. The map is then present but empty, which readers
  // must tell apart from an absent one.
  EXPECT_TRUE(page.Rows[1].HistoryMajorEnrollMap->empty());

  std::string json;
  zdto::WriteJson(json, painting);
  // Matches the exact text, so the order of the fields matters. The years come in ascending order,
  // 2024 before 2025.
  EXPECT_NE(json.find(R"("state":"1","historyMajorEnrollMap":{"2024":{"year":"2024",)"
                      R"("enrollmentCode":"E2024","enrollmentCount":0,)"
                      R"("rulesEnrollProbability":"文过专排","probabilityOperator":"文*0+专*1",)"
                      R"("admissionLine":220,"controlLine":200},"2025":{)"),
            std::string::npos)
      << json;
  // AddSchool fills in nothing but the name, so the other school facts are written as empty
  // strings. 90 lies between 73 and 93, which gives 较稳妥.
  EXPECT_NE(json.find(R"(},"enrollProbability":90,"studentScore":512.5,"province":"",)"
                      R"("schoolNature":"","institutionType":"","schoolIcon":"",)"
                      R"("probabilityKnown":true,"probabilityReason":null,"band":"较稳妥",)"),
            std::string::npos)
      << json;
}

// Nothing is seeded. Having no rows must be a success with zeros, since Recommend fails the test
// on an error result.
TEST_F(RecommendTest, ScoreWithoutRowsGivesZerosAndNoRows) {
  const auto page = Recommend(Query());
  EXPECT_EQ(page.Total, 0);
  EXPECT_EQ(Bands(page.ProbCount), (std::vector<std::int64_t>{0, 0, 0, 0}));
  EXPECT_TRUE(page.Rows.empty());
}

TEST_F(RecommendTest, BadScoresFailWithTheirMessage) {
  AddSchool("A", "测试学院");
  AddMajors({{"A", "M1", "油画", 90}});
  const struct {
    std::string professionalCategory;
    std::string table;
    std::string message;
  } cases[] = {
      {kMajorType, "", "CalculationTableName is empty"},
      {"", kTable, "专业类型错误"},
      // The table name is an identifier, never SQL text.
      {kMajorType, "zq_calculation_major_2025_2` cm; DROP TABLE zq_school; --",
       "failed to query total count: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto q = Query();
    q.ProfessionalCategory = c.professionalCategory;
    q.CalculationTableName = c.table;
    // Calls List directly because Recommend would count the expected error as a failure.
    auto page = modules::recommend::MajorRecommender(*db_).List(q);
    ASSERT_FALSE(page.ok());
    // rfind from position 0 tests for a prefix, so the database's own text after the last message
    // may vary.
    EXPECT_EQ(page.error().message.rfind(c.message, 0), 0u) << page.error().message;
  }
  // Shows that the table named in the third case is still there, so the text after the backtick
  // was not run as a statement.
  EXPECT_TRUE(db_->query("SELECT 1 FROM zq_school LIMIT 1").ok());
}

// The timing lines go to standard output; one that cannot be written (a full disk) costs the
// lines, never the answer.
TEST_F(RecommendTest, UnwritableStandardOutputDoesNotFailTheQuery) {
  AddSchool("A", "测试学院");
  AddMajors({{"A", "M1", "油画", 90}});
  // On Linux, writes to this device fail with "no space left", which stands in for a full disk.
  // Systems without it skip the test.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  // Text still buffered belongs to the real output and would be lost if it were flushed after the
  // switch.
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  // Checked before the switch, because without this copy the original output could not be put
  // back.
  ASSERT_GE(saved, 0);
  ::dup2(full, STDOUT_FILENO);
  std::setvbuf(stdout, nullptr, _IONBF, 0);  // every write meets the full device at once
  std::string thrown;
  // Holds a failure until List returns, so that an exception cannot leave something that looks
  // like an answer.
  base::Result<zdto::RecommendMajorPage> page = base::Fail("not run");
  // An exception that got out would skip the restoring lines and leave the rest of the test binary
  // writing to the full device.
  try {
    page = modules::recommend::MajorRecommender(*db_).List(Query());
  } catch (const std::exception& e) {
    thrown = e.what();
  }
  // The failed writes set the stream's error flag, and it stays set until cleared, even once the
  // descriptor is good again.
  std::clearerr(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  ::close(full);
  std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);

  // The checks wait until the output is restored, since their own failure messages are printed
  // there.
  EXPECT_EQ(thrown, "");
  ASSERT_TRUE(page.ok()) << page.error().message;
  ASSERT_EQ(page->Rows.size(), 1u);
  EXPECT_EQ(page->Total, 1);
}

// A code with three school-child rows (of three schools) is listed once per major, with the
// school that candidate selection keeps, on every page and in every band.
TEST_F(RecommendTest, EachMajorIsListedOnceWithTheSchoolCandidateSelectionKeeps) {
  // Inserted as c2, c1, c3 so that keeping the first row inserted would give another school than
  // keeping the smallest child id.
  AddSchoolFacts("A", "s2", "c2", "浙江", "民办", "艺术类");
  AddSchoolFacts("A", "s1", "c1", "江苏", "公办", "综合类");  // smallest child id: the one kept
  AddSchoolFacts("A", "s3", "c3", "山东", "公办", "师范类");
  std::vector<MajorSeed> seeds;
  for (int i = 0; i < 23; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "M%02d", i);
    // Runs from 40 to 95 in steps of 2.5, which puts 8 rows below 60, 6 below 73, 8 below 93 and
    // one above, so that each band has something to list.
    seeds.push_back({"A", code, "专业" + std::to_string(i), 40.0 + i * 2.5});
  }
  AddMajors(seeds);

  const auto first = Recommend(Query());
  EXPECT_EQ(first.Total, 23);
  const auto rows = AllPages(Query(), 4);
  std::set<std::string> distinct;
  for (const auto& r : rows) {
    distinct.insert(r.MajorCode);
    EXPECT_EQ(r.SchoolName, "学院s1");
    EXPECT_EQ(r.Province, "江苏");
  }
  // Both numbers are needed: a row repeated on two pages raises the first, and one repeated while
  // another is skipped shows up just in the second.
  EXPECT_EQ(rows.size(), 23u);
  EXPECT_EQ(distinct.size(), 23u);

  const std::vector<std::int64_t> bands = Bands(first.ProbCount);
  const char* words[] = {"难录取", "可冲击", "较稳妥", "可保底"};
  for (int b = 0; b < 4; ++b) {
    SCOPED_TRACE(words[b]);
    auto q = Query();
    q.Probability = words[b];
    // The counts come from the query without a band word and the rows from paging with one, so the
    // two have to agree on the bounds.
    EXPECT_EQ(static_cast<std::int64_t>(AllPages(q, 3).size()), bands[static_cast<size_t>(b)]);
  }

  // Candidate selection names the same school for the code.
  modules::admissions::ZqSchoolMajor plan;
  plan.ID = common::NewUUID();
  plan.SchoolCode = Code("A");
  plan.MajorCode = "M00";
  plan.MajorName = "专业0";
  // A major type made for this run keeps other plan rows of the database out of the selection. The
  // row goes in TearDown through its school code.
  plan.MajorType = "选择测试类" + run_;
  plan.Category = kCategory;
  plan.State = "1";
  ASSERT_TRUE(db::Insert(*db_, modules::admissions::ZqSchoolMajor::TableName(), plan).ok());
  auto candidates =
      modules::engine::CandidateMapper().SelectCandidates(*db_, plan.MajorType, kCategory, "");
  ASSERT_TRUE(candidates.ok()) << candidates.error().message;
  ASSERT_EQ(candidates->size(), 1u);
  EXPECT_EQ(candidates->front().SchoolName, "学院s1");
}

// Each filter narrows the total, the band counts and the pages alike; a comma list means any of.
TEST_F(RecommendTest, SchoolAndMajorFiltersNarrowTotalBandsAndEveryPage) {
  AddSchoolFacts("A", "a", "c1", "江苏", "公办", "综合类");
  AddSchoolFacts("B", "b", "c1", "浙江", "民办", "艺术类");
  AddSchoolFacts("C", "c", "c1", "江苏", "民办", "师范类");
  AddSchoolFacts("C", "x", "c2", "山东", "公办", "综合类");  // not the kept row: never matches
  AddMajors({{"A", "M1", "油画", 95, "本科", "1", "绘画"},
             {"A", "M2", "雕塑", 65, "本科", "1", "雕塑"},
             {"B", "M1", "设计", 80, "本科", "1", "设计"},
             {"B", "M2", "动画", 30, "本科", "1", "绘画"},
             {"C", "M1", "美术学", 75, "本科", "1", "绘画"},
             {"C", "M2", "书法", std::nullopt, "本科", "1", "书法"}});
  // Values within one list are alternatives, while different lists must hold together: 江苏 with 民办
  // leaves school C alone. Unlike the band word, these filters change the counts too. C/M2 has no
  // probability, so four rows for 江苏 give counts that add up to 3.
  const struct {
    std::vector<std::string> provinces, natures, types, children;
    std::vector<std::string> rows;  // in page order
    std::vector<std::int64_t> bands;
  } cases[] = {
      {{"江苏"}, {}, {}, {}, {"A/M1", "C/M1", "A/M2", "C/M2"}, {0, 1, 1, 1}},
      {{"江苏", "浙江"},
       {},
       {},
       {},
       {"A/M1", "B/M1", "C/M1", "A/M2", "B/M2", "C/M2"},
       {1, 1, 2, 1}},
      {{"山东"}, {}, {}, {}, {}, {0, 0, 0, 0}},
      {{}, {"民办"}, {}, {}, {"B/M1", "C/M1", "B/M2", "C/M2"}, {1, 0, 2, 0}},
      {{}, {}, {"综合类", "师范类"}, {}, {"A/M1", "C/M1", "A/M2", "C/M2"}, {0, 1, 1, 1}},
      {{}, {}, {}, {"绘画"}, {"A/M1", "C/M1", "B/M2"}, {1, 0, 1, 1}},
      {{"江苏"}, {"民办"}, {}, {"绘画", "书法"}, {"C/M1", "C/M2"}, {0, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    auto q = Query();
    q.Provinces = c.provinces;
    q.SchoolNatures = c.natures;
    q.InstitutionTypes = c.types;
    q.MajorTypeChildren = c.children;
    const auto page = Recommend(q);
    EXPECT_EQ(page.Total, static_cast<std::int64_t>(c.rows.size()));
    EXPECT_EQ(Bands(page.ProbCount), c.bands);
    // One row a page makes each step cross a page border, where an unstable order or a repeated
    // join row would show.
    EXPECT_EQ(Codes(AllPages(q, 1), run_), c.rows);
  }
}

// Probability and plan count fall by default, school codes rise. NULL sorts as the lowest value:
// last when falling, first when rising. Ties go by school, then major, both rising whatever the
// direction, so falling school codes still give B/M0 before B/M1.
TEST_F(RecommendTest, SortKeysAndOrdersBreakTiesBySchoolThenMajor) {
  using modules::recommend::SortKey;
  AddSchool("A", "甲学院");
  AddSchool("B", "乙学院");
  // The last number is the plan count. A/M1 and B/M1 share 5, which makes the tie in the PlanNum
  // cases.
  AddMajors({{"B", "M1", "x", 80, "本科", "1", "", 5},
             {"A", "M2", "x", 80, "本科", "1", "", 9},
             {"A", "M1", "x", 50, "本科", "1", "", 5},
             {"B", "M0", "x", std::nullopt, "本科", "1", "", 1}});
  const struct {
    SortKey sort;
    std::optional<bool> ascending;
    std::vector<std::string> rows;
  } cases[] = {
      {SortKey::Probability, std::nullopt, {"A/M2", "B/M1", "A/M1", "B/M0"}},
      {SortKey::Probability, false, {"A/M2", "B/M1", "A/M1", "B/M0"}},
      {SortKey::Probability, true, {"B/M0", "A/M1", "A/M2", "B/M1"}},
      {SortKey::PlanNum, std::nullopt, {"A/M2", "A/M1", "B/M1", "B/M0"}},
      {SortKey::PlanNum, true, {"B/M0", "A/M1", "B/M1", "A/M2"}},
      {SortKey::SchoolCode, std::nullopt, {"A/M1", "A/M2", "B/M0", "B/M1"}},
      {SortKey::SchoolCode, false, {"B/M0", "B/M1", "A/M1", "A/M2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.rows));
    auto q = Query();
    q.Sort = c.sort;
    q.Ascending = c.ascending;
    EXPECT_EQ(Codes(Recommend(q).Rows, run_), c.rows);
    // Reading one row at a time needs an order without open ties, otherwise rows could be repeated
    // or skipped between two queries.
    EXPECT_EQ(Codes(AllPages(q, 1), run_), c.rows);
  }
}

TEST_F(RecommendTest, RowsCarryTheSchoolFactsAndWhetherTheProbabilityIsKnown) {
  AddSchoolFacts("A", "a", "c1", "江苏", "公办", "综合类");
  // The probability is a real 0, so the flag cannot be derived from the value: it is true for 美术类
  // and false for the other two. The row is of type 美术类 and still listed for them, so the category
  // asked for does not filter rows.
  AddMajors({{"A", "M1", "油画", 0}});
  const struct {
    std::string category;
    bool known;
  } cases[] = {{kMajorType, true}, {"表演类", false}, {"音乐类", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    auto q = Query();
    q.ProfessionalCategory = c.category;
    const auto page = Recommend(q);
    ASSERT_EQ(page.Rows.size(), 1u);
    const auto& row = page.Rows.front();
    EXPECT_EQ(row.Province, "江苏");
    EXPECT_EQ(row.SchoolNature, "公办");
    EXPECT_EQ(row.InstitutionType, "综合类");
    EXPECT_EQ(row.SchoolIcon, "icon-a");
    EXPECT_EQ(row.ProbabilityKnown, c.known);
  }
}

TEST_F(RecommendTest, HistoryCarriesEnrolmentCountsForTheConfiguredYears) {
  AddSchool("A", "测试学院");
  AddMajors({{"A", "M1", "油画", 90}});
  AddHistory({{"A", "油画", "本科", "2025", 230, 12},
              {"A", "油画", "本科", "2024", 220, 7},
              {"A", "油画", "本科", "2023", 210, 5}});
  const auto saved = config::AppConfig();
  // 0 reads as the default of two years. Three adds 2023 and one leaves just 2025, so the years
  // are counted back from the newest.
  const struct {
    std::int64_t configured;
    std::map<std::string, std::int64_t> counts;
  } cases[] = {{0, {{"2024", 7}, {"2025", 12}}},
               {2, {{"2024", 7}, {"2025", 12}}},
               {3, {{"2023", 5}, {"2024", 7}, {"2025", 12}}},
               {1, {{"2025", 12}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.configured);
    // Each case starts from the saved record and changes one field, so no setting carries over
    // from the case before.
    auto cfg = saved;
    cfg.Recommend.HistoryYears = c.configured;
    config::SetAppConfig(cfg);
    const auto page = Recommend(Query());
    ASSERT_EQ(page.Rows.size(), 1u);
    ASSERT_TRUE(page.Rows[0].HistoryMajorEnrollMap.has_value());
    std::map<std::string, std::int64_t> counts;
    for (const auto& [year, h] : *page.Rows[0].HistoryMajorEnrollMap)
      counts[year] = h.EnrollmentCount;
    EXPECT_EQ(counts, c.counts);
  }
  config::SetAppConfig(saved);
}

// ---- the endpoint, in process, behind a stand-in for the authentication guard ----

class UserMajorEndpointTest : public RecommendTest {
 protected:
  void SetUp() override {
    RecommendTest::SetUp();
    // A failed assertion in the base SetUp returns from that function alone. Without this check
    // the lines below would dereference null pointers.
    if (!open_) return;
    auto api = engine_.group("/api", {[this](web::Context& c) {
                               common::LoginUser user;
                               // The same id that SaveScore writes as create_by, which is what
                               // links the request to the seeded score.
                               user.ID = UserId();
                               user.Username = "student-" + run_;
                               c.set(common::kLoginUserKey, user);
                               c.next();
                             }});
    // Held as a member so that the controller is still there when the tests send requests to the
    // routes it registered.
    controller_ = modules::recommend::NewUserMajorController(*db_, *redis_);
    controller_->RegisterRoutes(api);
  }

  // A score of the test user naming the calculation table ("1": active, "2": retired).
  ZqUserScore SaveScore(const std::string& id, const std::string& state) {
    ZqUserScore score;
    score.ID = id;
    score.CreateBy = UserId();
    score.State = state;
    score.ProfessionalCategory = kMajorType;
    score.CognitioPolyclinic = kCategory;
    score.CalculationTableName = kTable;
    // The record is returned even if the insert fails; the failure is recorded and the test runs
    // on.
    EXPECT_TRUE(db::Insert(*db_, ZqUserScore::TableName(), score).ok());
    return score;
  }
  // Uses scoreId_ because AddMajors stores its rows under that id; with another one the list would
  // be empty.
  void SaveActiveScore() { SaveScore(scoreId_, "1"); }

  std::pair<int, JsonValue> Get(const std::string& query) {
    return GetPath("/api/user/major/list" + query);
  }

  std::pair<int, JsonValue> GetPath(const std::string& target) {
    const web::Response resp = engine_.serve(web::Request{"GET", target, {}, "", "127.0.0.1"});
    auto parsed = record::ParseJson(resp.body);
    EXPECT_TRUE(parsed.ok()) << resp.body;
    // A status of 0 means that the handler set none and counts as 200 here. A body that does not
    // parse gives a null value besides the recorded failure.
    return {resp.status == 0 ? 200 : resp.status, parsed.ok() ? *parsed : JsonValue()};
  }

  web::Engine engine_;
  std::unique_ptr<modules::recommend::UserMajorController> controller_;
};

// The status and the code in the body carry the same number, and data is null.
TEST_F(UserMajorEndpointTest, StudentWithoutActiveScoreGets500) {
  const auto [status, body] = Get("");
  EXPECT_EQ(status, 500);
  EXPECT_EQ(record::ToJson(body), R"({"code":500,"message":"未找到激活的成绩记录","data":null})");
}

TEST_F(UserMajorEndpointTest, AnswersThePageRecordWithParametersEchoedAsRead) {
  SaveActiveScore();
  AddSchool("A", "测试学院");
  AddMajors(BoundSeeds());
  // Page and size come back as they were read, not as they were used: size=1000 is echoed although
  // a page holds at most 100 rows, and page=abc is echoed as 0 while the first page is served.
  const struct {
    std::string query;
    std::int64_t page;
    std::int64_t size;
    std::vector<std::string> majors;  // null items: empty
  } cases[] = {
      {"", 1, 10, {"M6", "M5", "M4", "M3", "M2", "M1", "M7"}},
      {"?probability=%E5%8F%AF%E4%BF%9D%E5%BA%95&size=1000", 1, 1000, {"M6"}},  // 可保底
      {"?page=abc&size=2", 0, 2, {"M6", "M5"}},
      {"?page=2&size=x", 2, 0, {}},  // size 0 reads as 10: page 2 is past the end
      {"?keyword=b3&batch=%E6%9C%AC%E7%A7%91", 1, 10, {"M3"}},  // batch 本科
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto [status, body] = Get(c.query);
    ASSERT_EQ(status, 200);
    const JsonValue& data = *body.find("data");
    EXPECT_EQ(data.find("page")->asInt(), c.page);
    EXPECT_EQ(data.find("size")->asInt(), c.size);
    const JsonValue& list = *data.find("list");
    // Of these queries just the one with the keyword narrows the total. The band word leaves it at
    // 7, and the batch fits all seven rows.
    const std::int64_t total = c.query.find("keyword") == std::string::npos ? 7 : 1;
    EXPECT_EQ(data.find("total")->asInt(), total);
    EXPECT_EQ(list.find("total")->asInt(), total);
    const JsonValue& counts = *list.find("probCount");
    if (total == 7) {
      // The row without a probability is in none of the five numbers: they add up to 6 beside a
      // total of 7.
      EXPECT_EQ(record::ToJson(counts), R"({"hard":1,"risky":2,"stable":2,"safe":1,"unknown":0})");
    }
    const JsonValue& items = *list.find("items");
    // An empty page is written as null and not as an empty array, so asArray must not be reached
    // for it.
    if (c.majors.empty()) {
      EXPECT_TRUE(items.isNull()) << record::ToJson(items);
      continue;
    }
    ASSERT_TRUE(items.isArray()) << record::ToJson(items);
    std::vector<std::string> majors;
    for (const auto& item : items.asArray()) majors.push_back(item.find("majorCode")->asString());
    EXPECT_EQ(majors, c.majors);
    EXPECT_TRUE(items.asArray().front().find("historyMajorEnrollMap")->isObject());
  }
}

// The list takes the cached (or last seen) score as it stands and lets its page prove the score
// is still the active one: a score retired since (a lost cache update, a save on another
// instance) must not be listed.
TEST_F(UserMajorEndpointTest, ACachedScoreNoLongerActiveIsNotListed) {
  SaveActiveScore();
  AddSchool("A", "测试学院");
  AddMajors(BoundSeeds());
  // A retired score of the same student with rows of its own, still named by the cache.
  const std::string active = scoreId_;
  // Switched for a moment so that AddMajors writes under the retired score. The suffix keeps the
  // id within the prefix that TearDown deletes by.
  scoreId_ = active + "-retired";
  AddMajors({{"A", "R1", "旧专业", 99}});
  ZqUserScore retired = SaveScore(scoreId_, "2");
  scoreId_ = active;
  retired.State = "1";  // as the save that made it cached it
  const std::string key = modules::scores::kUserScoreKeyPrefix + UserId();

  // The second query covers a later page: 3 a page puts rows four to six of seven on page 2, so a
  // wrong score cannot hide behind an empty list.
  for (const std::string query : {"", "?page=2&size=3"}) {
    SCOPED_TRACE(query);
    // Written again in each round because the read before it has put the active score back.
    ASSERT_TRUE(redis_->set(key, record::ToJson(retired), std::chrono::seconds(60)).ok());
    const auto [status, body] = Get(query);
    ASSERT_EQ(status, 200) << record::ToJson(body);
    const JsonValue& list = *body.find("data")->find("list");
    EXPECT_EQ(list.find("total")->asInt(), 7);
    ASSERT_TRUE(list.find("items")->isArray()) << record::ToJson(list);
    for (const auto& item : list.find("items")->asArray())
      EXPECT_NE(item.find("majorCode")->asString(), "R1");
    if (query.empty()) {  // the checked read put the active score back in the cache
      const auto cached = redis_->get(key);
      ASSERT_TRUE(cached.ok() && cached->has_value());
      // The closing quote matters: the retired id begins with the active one, so without it the
      // retired record would match too.
      EXPECT_NE(cached->value().find(active + "\""), std::string::npos);
    }
  }

  // Another instance makes the other score the active one; this one remembers the first.
  ASSERT_TRUE(db_->exec("UPDATE zq_user_score SET state = IF(id = ?, '1', '2') WHERE create_by = ?",
                        {retired.ID, UserId()}));
  // The update went straight to the database, so cache and memory still name the first score.
  // Answering R1 takes noticing that this score is no longer active.
  const auto [status, body] = Get("");
  ASSERT_EQ(status, 200) << record::ToJson(body);
  const JsonValue& list = *body.find("data")->find("list");
  EXPECT_EQ(list.find("total")->asInt(), 1);
  ASSERT_TRUE(list.find("items")->isArray()) << record::ToJson(list);
  EXPECT_EQ(list.find("items")->asArray().front().find("majorCode")->asString(), "R1");
}

// Counts are kept in memory per score and filter: filters that read alike when joined (a batch
// holding a separator) still count apart.
TEST_F(UserMajorEndpointTest, KeptCountsOfDifferentFiltersNeverMix) {
  SaveActiveScore();
  AddSchool("A", "测试学院");
  // M2 has no child type, so the batch alone finds both rows and the batch with 绘画 finds one.
  AddMajors({{"A", "M1", "油画", 95, "本科", "1", "绘画"}, {"A", "M2", "设计", 80}});
  // The second query sends as one batch what the first sends as batch and child type. Joined with
  // that separator both would give the same key, and the second would read 1 where 0 is right.
  const struct {
    std::string query;
    std::int64_t total;
  } cases[] = {
      {"?batch=%E6%9C%AC%E7%A7%91&majorTypeChild=%E7%BB%98%E7%94%BB", 1},  // 本科, 绘画
      {"?batch=%E6%9C%AC%E7%A7%91%1F%E7%BB%98%E7%94%BB", 0},               // "本科\x1f绘画"
      {"?batch=%E6%9C%AC%E7%A7%91", 2},
  };
  for (int round = 0; round < 2; ++round) {  // the second round reads kept counts
    for (const auto& c : cases) {
      SCOPED_TRACE(c.query);
      const auto [status, body] = Get(c.query);
      ASSERT_EQ(status, 200) << record::ToJson(body);
      EXPECT_EQ(body.find("data")->find("list")->find("total")->asInt(), c.total);
    }
  }
}

TEST_F(UserMajorEndpointTest, FiltersAndSortingComeFromTheQueryStringAndBadValuesAre400) {
  SaveActiveScore();
  AddSchoolFacts("A", "a", "c1", "江苏", "公办", "综合类");
  AddSchoolFacts("B", "b", "c1", "浙江", "民办", "艺术类");
  AddMajors({{"A", "M1", "油画", 95, "本科", "1", "绘画", 2},
             {"B", "M1", "设计", 80, "本科", "1", "设计", 9},
             {"B", "M2", "动画", 30, "本科", "1", "绘画", 4}});
  // order without sort applies to the probability: ascending gives 30, 80, 95. Sort names are
  // matched with their case, and a bad sort is reported before a bad order. In a comma list,
  // spaces around a value are dropped and the length limit holds per value, so one long entry
  // after a good one is refused.
  const struct {
    std::string query;
    int status;
    std::string message;              // of a 400
    std::vector<std::string> majors;  // "school/major" in order
  } cases[] = {
      {"?province=%E6%B5%99%E6%B1%9F", 200, "", {"B/M1", "B/M2"}},  // 浙江
      {"?province=%E6%B5%99%E6%B1%9F,%20%E6%B1%9F%E8%8B%8F", 200, "", {"A/M1", "B/M1", "B/M2"}},
      {"?schoolNature=%E5%85%AC%E5%8A%9E", 200, "", {"A/M1"}},                      // 公办
      {"?institutionType=%E8%89%BA%E6%9C%AF%E7%B1%BB", 200, "", {"B/M1", "B/M2"}},  // 艺术类
      {"?majorTypeChild=%E7%BB%98%E7%94%BB", 200, "", {"A/M1", "B/M2"}},            // 绘画
      {"?sort=planNum", 200, "", {"B/M1", "B/M2", "A/M1"}},
      {"?sort=planNum&order=asc", 200, "", {"A/M1", "B/M2", "B/M1"}},
      {"?sort=schoolCode", 200, "", {"A/M1", "B/M1", "B/M2"}},
      {"?sort=schoolCode&order=desc", 200, "", {"B/M1", "B/M2", "A/M1"}},
      {"?order=asc", 200, "", {"B/M2", "B/M1", "A/M1"}},
      {"?sort=name", 400, "参数错误: sort", {}},
      {"?sort=PlanNum", 400, "参数错误: sort", {}},
      {"?order=up", 400, "参数错误: order", {}},
      {"?sort=bad&order=bad", 400, "参数错误: sort", {}},
      // A value longer than its column is refused before any work (64 characters: accepted).
      {"?batch=" + std::string(65, 'b'), 400, "参数错误: batch", {}},
      {"?batch=" + std::string(64, 'b'), 200, "", {}},
      {"?province=%E6%B5%99%E6%B1%9F," + std::string(65, 'p'), 400, "参数错误: province", {}},
      {"?majorTypeChild=" + std::string(65, 'c'), 400, "参数错误: majorTypeChild", {}},
      {"?keyword=" + std::string(256, 'k'), 400, "参数错误: keyword", {}},
  };
  for (const auto& c : cases) {
    // Cut short because some of the queries carry hundreds of filler characters.
    SCOPED_TRACE(c.query.substr(0, 40));
    const auto [status, body] = Get(c.query);
    ASSERT_EQ(status, c.status);
    if (status == 400) {
      EXPECT_EQ(body.find("message")->asString(), c.message);
      continue;
    }
    const JsonValue& list = *body.find("data")->find("list");
    EXPECT_EQ(list.find("total")->asInt(), static_cast<std::int64_t>(c.majors.size()));
    std::vector<std::string> majors;
    if (const auto* items = list.find("items"); items->isArray())  // null when empty
      for (const auto& item : items->asArray())
        majors.push_back(item.find("schoolCode")->asString().substr(run_.size()) + "/" +
                         item.find("majorCode")->asString());
    EXPECT_EQ(majors, c.majors);
  }
}

// The filter values agree with the list: each value's count is the total of the list narrowed
// by it, and the counts of one filter add up to the rows that have a value for it.
TEST_F(UserMajorEndpointTest, FilterValuesCountTheMajorsTheListNarrowsTo) {
  // Asked before a score is saved, to show that this endpoint fails with the same message as the
  // list.
  const auto [noScore, noScoreBody] = GetPath("/api/user/major/filters");
  EXPECT_EQ(noScore, 500);
  EXPECT_EQ(noScoreBody.find("message")->asString(), "未找到激活的成绩记录");

  SaveActiveScore();
  AddSchoolFacts("A", "a", "c1", "江苏", "公办", "综合类");
  // Its child id sorts after c1, so 西藏 must not turn up among the values even though A's majors
  // are counted.
  AddSchoolFacts("A", "z", "c2", "西藏", "公办", "综合类");  // not the kept row
  AddSchoolFacts("B", "b", "c1", "浙江", "民办", "艺术类");
  // An empty type is no value to choose, so the counts of institutionType add up to 4 while five
  // majors are listed.
  AddSchoolFacts("C", "c", "c1", "江苏", "民办", "");
  AddMajors({{"A", "M1", "油画", 95, "本科", "1", "绘画"},
             {"A", "M2", "雕塑", 65, "本科提前批", "1", "雕塑"},
             {"B", "M1", "设计", 80, "本科", "1", "设计"},
             {"B", "M2", "动画", 30, "本科", "1", "绘画"},
             {"C", "M1", "美术学", 75, "本科", "1", "绘画"},
             {"C", "M2", "书法", std::nullopt, "本科", "0", "书法"}});  // state 0: not listed
  const auto [status, body] = GetPath("/api/user/major/filters");
  ASSERT_EQ(status, 200);
  const JsonValue& data = *body.find("data");
  // Values with larger counts come first. 书法 is missing because its only row is in state 0.
  EXPECT_EQ(record::ToJson(data),
            R"({"province":[{"value":"江苏","count":3},{"value":"浙江","count":2}],)"
            R"("schoolNature":[{"value":"民办","count":3},{"value":"公办","count":2}],)"
            R"("institutionType":[{"value":"综合类","count":2},{"value":"艺术类","count":2}],)"
            R"("batch":[{"value":"本科","count":4},{"value":"本科提前批","count":1}],)"
            R"("majorTypeChild":[{"value":"绘画","count":3},{"value":"设计","count":1},)"
            R"({"value":"雕塑","count":1}],"notice":null})");
  for (const std::string key : {"province", "schoolNature", "institutionType", "majorTypeChild"}) {
    for (const auto& option : data.find(key)->asArray()) {
      const std::string value = option.find("value")->asString();
      SCOPED_TRACE(key + "=" + value);
      std::string encoded;
      // Encodes byte by byte, so 浙 becomes %E6%B5%99. The unsigned type matters: as signed chars
      // these bytes would be negative and print with a minus sign.
      for (const unsigned char ch : value) encoded += fmt::format("%{:02X}", ch);
      const auto [listed, list] = Get("?size=100&" + key + "=" + encoded);
      ASSERT_EQ(listed, 200);
      EXPECT_EQ(list.find("data")->find("total")->asInt(), option.find("count")->asInt());
    }
  }
}

// ---- the export: every row the list's query selects, as CSV or XLSX ----

// The value of a response header (names compared without case); empty when absent.
std::string HeaderOf(const web::Response& resp, std::string_view name) {
  for (const auto& [key, value] : resp.headers) {
    // The lengths are compared first because std::equal reads as many characters from name as key
    // has.
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); }))
      return value;
  }
  return {};
}

// The CSV's lines without the byte-order mark, each split at commas (the test data has no
// quoted fields).
std::vector<std::vector<std::string>> CsvLines(const std::string& body) {
  std::vector<std::vector<std::string>> lines;
  // Skips the three bytes of the mark without checking them, so the body must begin with it.
  std::size_t at = 3;
  while (at < body.size()) {
    const std::size_t end = body.find("\r\n", at);
    const std::string line = body.substr(at, end - at);
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
      cells.push_back(line.substr(start, comma - start));
    // What follows the last comma is a cell too, even when empty, so a line with 17 commas gives
    // 18 cells.
    cells.push_back(line.substr(start));
    lines.push_back(std::move(cells));
    // Without a closing line break the rest of the body is the last line, and the loop ends there.
    at = end == std::string::npos ? body.size() : end + 2;
  }
  return lines;
}

// Adds the export to the endpoint fixture, with CsvRows and ListedRows giving rows in the same
// "school/major" form so that file and list can be compared directly.
class MajorExportTest : public UserMajorEndpointTest {
 protected:
  web::Response Export(const std::string& query) {
    return engine_.serve(
        web::Request{"GET", "/api/user/major/export" + query, {}, "", "127.0.0.1"});
  }

  // "school/major" of every data line of a CSV export, in order.
  std::vector<std::string> CsvRows(const std::string& query) {
    const auto resp = Export(query);
    EXPECT_EQ(resp.status == 0 ? 200 : resp.status, 200) << resp.body;
    std::vector<std::string> rows;
    const auto lines = CsvLines(resp.body);
    // Starts at 1 to leave out the header. Cell 0 is the school code and cell 2 the major code, so
    // moving either column breaks this reading.
    for (std::size_t i = 1; i < lines.size(); ++i)
      rows.push_back(lines[i][0].substr(run_.size()) + "/" + lines[i][2]);
    return rows;
  }

  // "school/major" of every item of the list for `query`, read page by page.
  std::vector<std::string> ListedRows(const std::string& query) {
    std::vector<std::string> rows;
    for (int page = 1; page < 50; ++page) {
      // The extra query is put at the end and therefore has to start with "&".
      const auto [status, body] = Get("?size=100&page=" + std::to_string(page) + query);
      EXPECT_EQ(status, 200);
      const JsonValue* items = body.find("data")->find("list")->find("items");
      // The first page past the end has null items, which ends the reading; the bound of 50 pages
      // is a stop in case that does not come.
      if (items == nullptr || !items->isArray()) break;
      for (const auto& item : items->asArray())
        rows.push_back(item.find("schoolCode")->asString().substr(run_.size()) + "/" +
                       item.find("majorCode")->asString());
    }
    return rows;
  }
};

TEST_F(MajorExportTest, CsvHoldsEveryRowWithChineseHeaderBandsAndHistoryLines) {
  SaveActiveScore();
  AddSchoolFacts("A", "a", "c1", "江苏", "公办", "综合类");
  std::vector<MajorSeed> seeds = BoundSeeds();
  // Together with the seven bound rows this makes 157, more than the 100 rows a list page can
  // hold. At 50 they sort below the bound rows and above the NULL one.
  for (int i = 0; i < 150; ++i) seeds.push_back({"A", fmt::format("N{:03}", i), "批量", 50});
  AddMajors(seeds);
  AddHistory({{"A", "b6", "本科", "2025", 231.5, 3}, {"A", "b6", "本科", "2024", 222, 4}});

  const auto resp = Export("?format=csv");
  ASSERT_EQ(resp.status == 0 ? 200 : resp.status, 200) << resp.body;
  EXPECT_EQ(HeaderOf(resp, "Content-Type"), "text/csv; charset=utf-8");
  const std::string date = record::Time::Now().toDbText().substr(0, 10);
  // The plain name has four underscores in place of the four Chinese characters, and the encoded
  // one holds them as UTF-8.
  EXPECT_EQ(HeaderOf(resp, "Content-Disposition"),
            "attachment; filename=\"____-" + date +
                ".csv\"; filename*=UTF-8''%E6%8E%A8%E8%8D%90%E4%B8%93%E4%B8%9A-" + date + ".csv");
  // Spreadsheet programs use this mark to read the text as UTF-8, and CsvLines counts on its
  // length.
  ASSERT_EQ(resp.body.substr(0, 3), "\xEF\xBB\xBF");

  const auto lines = CsvLines(resp.body);
  ASSERT_EQ(lines.size(), 1u + 157u) << "a header and every row, not a page";
  EXPECT_EQ(lines[0], (std::vector<std::string>{
                          "院校代码", "院校名称", "专业代码", "专业名称", "批次", "录取概率",
                          "档位", "折合分", "计划人数", "学费", "省份", "办学性质", "2025年录取线",
                          "2025年控制线", "2024年录取线", "2024年控制线", "评估说明", "概率模型"}));
  // The list's order: 93 first; its history lines; the band words at their bounds. The row,
  // written without a model, names none where the table has the column; without the column and
  // without rank tables every assessed row is the line model's.
  const std::string model =
      db_->hasColumn("zq_calculation_major_2025_2", "probability_model") ? "" : "线差模型";
  // Numbers are written without padding, 93 and 231.5. The tuition and the note are empty because
  // the seeds leave them out, and the newer year's lines come first.
  EXPECT_EQ(lines[1], (std::vector<std::string>{Code("A"), "学院a", "M6", "b6", "本科", "93",
                                                "可保底", "512.5", "3", "", "江苏", "公办", "231.5",
                                                "200", "222", "200", "", model}));
  const std::map<std::string, std::string> bands = {{"M6", "可保底"}, {"M5", "较稳妥"},
                                                    {"M4", "较稳妥"}, {"M3", "可冲击"},
                                                    {"M2", "可冲击"}, {"M1", "难录取"}};
  for (const auto& line : lines) {
    // The header and the 150 filler rows have no entry in the map and are passed over.
    if (auto band = bands.find(line[2]); band != bands.end()) {
      EXPECT_EQ(line[6], band->second) << line[2];
    }
  }
  EXPECT_EQ(lines.back()[2], "M7") << "a NULL probability comes last";
}

TEST_F(MajorExportTest, XlsxHoldsTheSameRowsAsNumbersUnderAFrozenHeader) {
  SaveActiveScore();
  AddSchool("A", "测试学院");
  AddMajors(BoundSeeds());
  const auto resp = Export("?format=xlsx");
  ASSERT_EQ(resp.status == 0 ? 200 : resp.status, 200) << resp.body;
  EXPECT_EQ(HeaderOf(resp, "Content-Type"),
            "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_NE(HeaderOf(resp, "Content-Disposition").find(".xlsx\"; filename*=UTF-8''"),
            std::string::npos);
  // An XLSX file is a ZIP archive whose first sheet lies under this name.
  const auto files = test_support::ReadZip(resp.body);
  ASSERT_TRUE(files.has_value());
  const std::string& sheet = files->at("xl/worksheets/sheet1.xml");
  std::size_t rows = 0;
  for (auto at = sheet.find("<row "); at != std::string::npos; at = sheet.find("<row ", at + 1))
    ++rows;
  EXPECT_EQ(rows, 1u + 7u);
  EXPECT_NE(sheet.find("<pane ySplit=\"1\""), std::string::npos);
  // Row 2 is the 93 of M6: the probability (column F) is a number cell.
  EXPECT_NE(sheet.find("<c r=\"F2\"><v>93</v></c>"), std::string::npos) << sheet;
  // The text is looked for in the sheet itself, so names must be written inline and not moved to a
  // shared string table.
  EXPECT_NE(sheet.find("测试学院"), std::string::npos);
}

TEST_F(MajorExportTest, FiltersAndSortingSelectWhatTheListPagesShow) {
  SaveActiveScore();
  AddSchoolFacts("A", "a", "c1", "江苏", "公办", "综合类");
  AddSchoolFacts("B", "b", "c1", "浙江", "民办", "艺术类");
  AddSchoolFacts("B", "x", "c2", "山东", "公办", "综合类");  // not the kept row
  AddMajors({{"A", "M1", "油画", 95, "本科", "1", "绘画", 2},
             {"B", "M1", "设计", 80, "本科", "1", "设计", 9},
             {"B", "M2", "动画", 30, "本科", "1", "绘画", 4},
             {"B", "M3", "雕塑", 65, "本科提前批", "0", "雕塑", 4}});  // state 0: never listed
  // The queries begin with "&" because both helpers put them behind parameters of their own.
  for (const std::string query : {
           "",
           "&province=%E6%B5%99%E6%B1%9F",                           // 浙江
           "&schoolNature=%E5%85%AC%E5%8A%9E",                       // 公办
           "&majorTypeChild=%E7%BB%98%E7%94%BB,%E8%AE%BE%E8%AE%A1",  // 绘画,设计
           "&keyword=%E5%8A%A8",                                     // 动
           "&probability=%E5%8F%AF%E4%BF%9D%E5%BA%95",               // 可保底
           "&sort=planNum&order=asc",
           "&sort=schoolCode&order=desc",
       }) {
    SCOPED_TRACE(query);
    const auto listed = ListedRows(query);
    // The list serves as the reference, so a filter or an order handled in one place and not in
    // the other shows as a difference.
    EXPECT_EQ(CsvRows("?format=csv" + query), listed);
  }
  // Written out by hand, because a mistake made by list and export alike would pass the comparison
  // above: the plan counts are 9, 4, 2.
  EXPECT_EQ(CsvRows("?format=csv&sort=planNum"),
            (std::vector<std::string>{"B/M1", "B/M2", "A/M1"}));
}

TEST_F(MajorExportTest, BadParametersAre400AndNoActiveScoreIs500) {
  // No score is saved in this test, yet the first four cases answer 400, so parameters are checked
  // before the score is looked up. The last one has good parameters and therefore gets as far as
  // the missing score.
  const struct {
    std::string query;
    int status;
    std::string message;
  } cases[] = {
      {"?format=pdf", 400, "参数错误: format"},
      {"?format=XLSX", 400, "参数错误: format"},
      {"?format=csv&sort=name", 400, "参数错误: sort"},
      {"?format=xlsx&order=up", 400, "参数错误: order"},
      {"?format=csv", 500, "未找到激活的成绩记录"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto resp = Export(c.query);
    EXPECT_EQ(resp.status, c.status);
    EXPECT_EQ(resp.body, common::Envelope(c.status, c.message, "null"));
  }
}

}  // namespace
