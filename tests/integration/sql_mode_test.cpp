// The test MariaDB runs with MySQL 8's default sql_mode, so every statement of the suite is checked
// against it; here: that the mode is really in force, and that the candidate query (which must
// pick one school-child row per school code without a loose GROUP BY) keeps the lowest id.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/id_utils.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "modules/admissions/zq_school_major.hpp"
#include "modules/admissions/zq_volunteer.hpp"
#include "modules/engine/candidate_mapper.hpp"
#include "support/test_env.hpp"

namespace {

constexpr const char* kMySql8DefaultMode =
    "ONLY_FULL_GROUP_BY,STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
    "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION";

class SqlModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = test_support::OpenTestDatabase();
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(*opened);
    run_ = common::NewUUID().substr(0, 8);
  }

  void TearDown() override {
    if (!db_) return;
    (void)db_->exec("DELETE FROM zq_school_child WHERE school_code LIKE ?", {"SQLM" + run_ + "%"});
    (void)db_->exec("DELETE FROM zq_school_major WHERE major_type = ?", {MajorType()});
  }

  [[nodiscard]] std::string MajorType() const { return "模式测试-" + run_; }

  std::unique_ptr<db::Database> db_;
  std::string run_;
};

TEST_F(SqlModeTest, ServerRunsWithMySql8DefaultMode) {
  auto rs = db_->query("SELECT @@GLOBAL.sql_mode, @@SESSION.sql_mode");
  ASSERT_TRUE(rs.ok()) << rs.error().message;
  ASSERT_EQ(rs->rows.size(), 1u);
  EXPECT_EQ(rs->rows[0][0].value_or("<null>"), kMySql8DefaultMode);
  EXPECT_EQ(rs->rows[0][1].value_or("<null>"), kMySql8DefaultMode);

  // The mode bites: a column that is neither grouped nor aggregated is refused.
  EXPECT_FALSE(
      db_->query("SELECT school_id, school_code FROM zq_school_child GROUP BY school_code").ok());
}

// NO_ZERO_DATE with strict mode refuses "0000-00-00"; a record's unset time is stored as NULL,
// so inserting a record with unset times still works.
TEST_F(SqlModeTest, UnsetTimesAreStoredAsNullNotAsZeroDates) {
  const std::string zeroId = "sqlm-" + run_ + "-zero";
  const auto zero = db_->exec(
      "INSERT INTO zq_volunteer (id, create_time) VALUES (?, '0000-00-00 00:00:00')", {zeroId});
  EXPECT_FALSE(zero.ok());
  if (zero.ok()) (void)db_->exec("DELETE FROM zq_volunteer WHERE id = ?", {zeroId});

  modules::admissions::ZqVolunteer form;
  form.ID = "sqlm-" + run_ + "-unset";
  form.VolunteerName = "志愿表";
  ASSERT_TRUE(form.CreateTime.isZero());
  const auto inserted = db::Insert(*db_, modules::admissions::ZqVolunteer::TableName(), form);
  EXPECT_TRUE(inserted.ok()) << inserted.error().message;
  auto rs = db_->query(
      "SELECT create_time IS NULL, update_time IS NULL FROM zq_volunteer WHERE id = ?", {form.ID});
  (void)db_->exec("DELETE FROM zq_volunteer WHERE id = ?", {form.ID});
  ASSERT_TRUE(rs.ok()) << rs.error().message;
  ASSERT_EQ(rs->rows.size(), 1u);
  EXPECT_EQ(rs->rows[0][0].value_or(""), "1");
  EXPECT_EQ(rs->rows[0][1].value_or(""), "1");
}

struct ChildRow {
  std::string idSuffix;  // appended to the run's prefix, so it alone decides the order
  std::string name;
};

struct NamingCase {
  std::string name;
  std::vector<ChildRow> rows;  // in insertion order
  std::string expectedName;    // "" when no row has the code
};

// Several school-child rows may share a code; the candidate carries the name of the one with the
// lowest id (in the column's collation), whatever order the rows were stored in.
TEST_F(SqlModeTest, CandidateQueryNamesTheSchoolByTheLowestChildId) {
  const std::vector<NamingCase> cases = {
      {"one row", {{"a", "甲"}}, "甲"},
      {"lowest id stored first", {{"a", "甲"}, {"b", "乙"}}, "甲"},
      {"lowest id stored last", {{"c", "丙"}, {"b", "乙"}, {"a", "甲"}}, "甲"},
      {"lowest id stored in the middle", {{"b", "乙"}, {"a", "甲"}, {"c", "丙"}}, "甲"},
      {"ids compared without case", {{"B", "乙"}, {"a", "甲"}}, "甲"},
      {"ids compared as text, not numbers", {{"9", "九"}, {"10", "十"}}, "十"},
      {"no row for the code", {}, ""},
  };

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string code = "SQLM" + run_ + "-" + std::to_string(i);
    for (std::size_t k = 0; k < cases[i].rows.size(); ++k) {
      const auto& row = cases[i].rows[k];
      // The prefix carries the case and the run; the suffix decides the order within the code.
      const std::string id = "sqlm-" + run_ + "-" + std::to_string(i) + "-" + row.idSuffix;
      ASSERT_TRUE(db_->exec("INSERT INTO zq_school_child (id, school_id, school_name, school_code) "
                            "VALUES (?, ?, ?, ?)",
                            {id, "school-" + id, row.name, code})
                      .ok());
    }
    modules::admissions::ZqSchoolMajor major;
    major.ID = "sqlm-" + run_ + "-major-" + std::to_string(i);
    major.SchoolCode = code;
    major.MajorCode = std::to_string(i);
    major.MajorType = MajorType();
    major.State = "1";
    ASSERT_TRUE(db::Insert(*db_, modules::admissions::ZqSchoolMajor::TableName(), major).ok());
  }

  const auto candidates =
      modules::engine::CandidateMapper().SelectCandidates(*db_, MajorType(), "", "");
  ASSERT_TRUE(candidates.ok()) << candidates.error().message;
  ASSERT_EQ(candidates->size(), cases.size());  // one candidate per major, whatever the rows

  std::map<std::string, std::string> nameByCode;
  for (const auto& c : *candidates) nameByCode[c.SchoolCode] = c.SchoolName;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(nameByCode["SQLM" + run_ + "-" + std::to_string(i)], cases[i].expectedName);
  }
}

}  // namespace
