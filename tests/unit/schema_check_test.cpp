// The schema check against catalogs built by hand: what stops the start-up, what is only a
// warning, and the recommended indexes written the way db/schema.sql writes them.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "schema/expected_schema.hpp"
#include "schema/schema_check.hpp"

namespace {

// Builds an in-memory catalog that meets every expectation, damages it in one place at a time, and
// checks the report that CheckSchema returns. FittingCatalog derives the catalog from
// ExpectedTables and RecommendedIndexes, so a new expected column or index reaches these tests
// without an edit here. The name below is passed along as the season's calculation table. The last
// test uses no catalog: it compares RecommendedIndexes with the text of db/schema.sql, so a change
// to either list has to be made in both.
constexpr const char* kCalc = "zq_calculation_major_2025_2";

// A catalog holding every expected column with a type that fits it, and every recommended index.
db::SchemaCatalog FittingCatalog() {
  db::SchemaCatalog catalog;
  for (const auto& table : schema::ExpectedTables(kCalc)) {
    auto& info = catalog.tables[table.name];
    for (const auto& column : table.columns) {
      db::ColumnInfo c;
      switch (column.use) {
        case schema::ColumnUse::Integer:
          c.dataType = "bigint";
          break;
        case schema::ColumnUse::Number:
          c.dataType = "double";
          break;
        case schema::ColumnUse::Time:
          c.dataType = "datetime";
          break;
        case schema::ColumnUse::Text:
          // A column with a byte limit becomes a TEXT of 65535 bytes. The others become a varchar
          // of exactly the expected length, at four bytes a character: 100 characters give 400
          // bytes. This is the tightest fit, so cutting the length in a test is enough to cause a
          // problem.
          c.dataType = column.maxBytes > 0 ? "text" : "varchar";
          c.maxChars = column.maxBytes > 0 ? 65535 : static_cast<std::int64_t>(column.maxChars);
          c.maxBytes = column.maxBytes > 0 ? 65535 : c.maxChars * 4;
          break;
      }
      info.columns[column.name] = c;
    }
    for (const auto& column : table.optionalColumns)
      info.columns[column.name] = {"varchar", 255, 1020};
    info.indexes["primary"] = {"id"};
  }
  for (const auto& index : schema::RecommendedIndexes(kCalc)) {
    auto& columns = catalog.tables[index.table].indexes[std::string(index.name)];
    // Only the names are copied, in index order; whether a column is descending is not recorded in
    // the catalog.
    for (const auto& c : index.columns) columns.emplace_back(c.name);
  }
  return catalog;
}

TEST(SchemaCheck, AFittingDatabaseHasNothingToReport) {
  const auto report = schema::CheckSchema(FittingCatalog(), kCalc);
  // The streamed front() is evaluated only when the expectation fails, that is when there is a
  // first problem. On an empty list it would be undefined behaviour.
  EXPECT_TRUE(report.problems.empty()) << report.problems.front();
  EXPECT_TRUE(report.missingIndexes.empty());
  EXPECT_EQ(report.status(), "ok");
}

TEST(SchemaCheck, NamesEachUnusableTableAndColumnOnItsOwnLine) {
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas below cannot capture; kCalc is usable in them
    // because it is a constant at namespace scope.
    void (*damage)(db::SchemaCatalog&);
    const char* line;  // empty: the change is fine
  } cases[] = {
      {"missing column",
       [](db::SchemaCatalog& c) {
         c.tables["zq_user_score"].columns.erase("calculation_table_name");
       },
       "数据库结构不符: 表 zq_user_score 缺少列 calculation_table_name"},
      {"missing table", [](db::SchemaCatalog& c) { c.tables.erase("zq_volunteer"); },
       "数据库结构不符: 缺少表 zq_volunteer"},
      {"season's calculation table missing", [](db::SchemaCatalog& c) { c.tables.erase(kCalc); },
       "数据库结构不符: 缺少表 zq_calculation_major_2025_2"},
      {"text too short",
       [](db::SchemaCatalog& c) { c.tables["sys_user"].columns["username"].maxChars = 20; },
       "数据库结构不符: 表 sys_user 列 username 只能存放 20 个字符，服务会写入最多 100 个"},
      {"number held as text",
       [](db::SchemaCatalog& c) {
         // The three values are the type, the length in characters and the length in bytes, here
         // 64 and 64 * 4 = 256.
         c.tables["zq_history_major_enroll"].columns["admission_line"] = {"varchar", 64, 256};
       },
       "数据库结构不符: 表 zq_history_major_enroll 列 admission_line 类型 varchar 不能存放数值"},
      {"text held as a number",
       [](db::SchemaCatalog& c) {
         c.tables["zq_school_major"].columns["batch"] = {"int", 0, 0};
       },
       "数据库结构不符: 表 zq_school_major 列 batch 类型 int 不能存放文本"},
      {"time held as text",
       [](db::SchemaCatalog& c) {
         c.tables["zq_volunteer"].columns["create_time"] = {"varchar", 64, 256};
       },
       "数据库结构不符: 表 zq_volunteer 列 create_time 类型 varchar 不能存放时间"},
      {"looser types that still hold everything",
       [](db::SchemaCatalog& c) {
         c.tables["zq_school_major"].columns["detail"] = {"longtext", 4294967295, 4294967295};
         // Narrower than the bigint of the fitting catalog and still accepted: an integer column
         // is judged by its kind, while text is judged by its capacity as well.
         c.tables["zq_school_major"].columns["plan_num"] = {"int", 0, 0};
         c.tables["zq_school_major"].columns["cultural_control_line"] = {"decimal", 0, 0};
         c.tables["zq_school_major"].columns["school_name"] = {"varchar", 500, 2000};
         c.tables["zq_school_major"].columns["create_time"] = {"timestamp", 0, 0};
       },
       ""},
      {"a table the service never reads may be missing",
       [](db::SchemaCatalog& c) { c.tables.erase("zq_school_research_teaching"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh catalog, so one case's damage does not reach the next.
    auto catalog = FittingCatalog();
    c.damage(catalog);
    const auto report = schema::CheckSchema(catalog, kCalc);
    if (*c.line == '\0') {
      EXPECT_TRUE(report.fits()) << report.problems.front();
      EXPECT_TRUE(report.missingIndexes.empty());
      continue;
    }
    // Exactly one line is expected even where a whole table is gone: its columns are not reported
    // one by one on top of it.
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems.front(), c.line);
    EXPECT_EQ(report.status(), "mismatch");
  }
}

TEST(SchemaCheck, MissingIndexesAreWarningsAndAnEquivalentIndexServes) {
  auto catalog = FittingCatalog();
  catalog.tables["zq_history_major_enroll"].indexes.erase("idx_history_school_major");
  // Another name over the same leading columns (and one more) serves as well.
  catalog.tables["zq_user_score"].indexes.erase("idx_user_score_owner_state");
  // The recommended columns have to come first and in order; the extra create_time at the end does
  // no harm.
  catalog.tables["zq_user_score"].indexes["by_owner"] = {"create_by", "state", "create_time"};
  const auto report = schema::CheckSchema(catalog, kCalc);
  EXPECT_TRUE(report.fits());
  ASSERT_EQ(report.missingIndexes.size(), 1u);
  // A middle state between "ok" and "mismatch": fits() is still true, so a missing index alone
  // does not count as a problem.
  EXPECT_EQ(report.status(), "missing_indexes");
  const auto& missing = report.missingIndexes.front();
  EXPECT_EQ(missing.name, "idx_history_school_major");
  EXPECT_EQ(schema::DescribeMissingIndex(missing),
            "数据库缺少推荐索引 idx_history_school_major (表 zq_history_major_enroll: "
            "school_code, major_name, major_type, category, year)，会变慢的语句: "
            "推荐列表一页专业的历年录取；可用 artadvisor-admin schema upgrade 创建");
  // The statement needs the catalog as well as the index, because a column's actual type decides
  // whether it is indexed whole or through a prefix.
  EXPECT_EQ(schema::CreateIndexStatement(missing, catalog),
            "ALTER TABLE `zq_history_major_enroll` ADD INDEX `idx_history_school_major` "
            "(`school_code`, `major_name`, `major_type`, `category`, `year`)");

  // A TEXT column is indexed through a prefix; a descending column stays descending.
  catalog.tables[kCalc].columns["school_code"] = {"longtext", 4294967295, 4294967295};
  for (const auto& index : schema::RecommendedIndexes(kCalc)) {
    if (index.name != "idx_calc_score_rank") continue;
    EXPECT_EQ(schema::CreateIndexStatement(index, catalog),
              "ALTER TABLE `zq_calculation_major_2025_2` ADD INDEX `idx_calc_score_rank` "
              "(`score_id`, `enroll_probability` DESC, `school_code`(191), `major_code`, "
              "`enrollment_code`, `id`, `state`)");
  }
}

// db/schema.sql makes a fresh database with the recommended indexes: the two lists are one.
TEST(SchemaCheck, RecommendedIndexesAreTheIndexesOfTheSchemaFile) {
  std::ifstream in(std::string(ARTADVISOR_SOURCE_DIR) + "/db/schema.sql");
  std::stringstream text;
  text << in.rdbuf();
  const std::string sql = text.str();
  // A file that cannot be opened reads as an empty string, so this also catches a wrong source
  // directory.
  ASSERT_FALSE(sql.empty());
  EXPECT_EQ(sql.find("IF NOT EXISTS `idx"), std::string::npos) << "MariaDB-only clause";
  EXPECT_EQ(sql.find("KEY IF"), std::string::npos) << "MariaDB-only clause";

  std::set<std::string> inFile;
  // The body is matched lazily up to a line that starts with ") ENGINE", so parentheses inside
  // column definitions do not end it. [\s\S] is used because a dot does not match a line break.
  const std::regex table(R"(CREATE TABLE IF NOT EXISTS `(\w+)` \(([\s\S]*?)\n\) ENGINE)");
  // Needs a quoted name after KEY, which leaves out PRIMARY KEY (...). The column list ends at the
  // first closing parenthesis, so a prefix length such as (191) in the file would cut it short.
  const std::regex key(R"(KEY `(\w+)` \(([^)]*)\))");
  for (std::sregex_iterator t(sql.begin(), sql.end(), table), end; t != end; ++t) {
    // Has to be a named string: the inner iterator and its matches point into it while the loop
    // runs.
    const std::string body = (*t)[2];
    for (std::sregex_iterator k(body.begin(), body.end(), key); k != end; ++k) {
      // Brings the list to the form built below. "`score_id`, `enroll_probability` DESC" first
      // becomes " score_id , enroll_probability DESC", then loses the outer blank, then the blank
      // before the comma, giving "score_id, enroll_probability DESC".
      std::string columns = std::regex_replace((*k)[2].str(), std::regex(R"([`\s]+)"), " ");
      columns = std::regex_replace(columns, std::regex(R"(^ | $)"), "");
      columns = std::regex_replace(columns, std::regex(" ,"), ",");
      inFile.insert((*t)[1].str() + "." + (*k)[1].str() + "(" + columns + ")");
    }
  }
  std::set<std::string> recommended;
  for (const auto& index : schema::RecommendedIndexes(kCalc)) {
    std::string columns;
    for (const auto& c : index.columns) {
      if (!columns.empty()) columns += ", ";
      columns += std::string(c.name) + (c.descending ? " DESC" : "");
    }
    recommended.insert(index.table + "." + std::string(index.name) + "(" + columns + ")");
  }
  // Each entry reads table.index(columns), so a difference in column order or direction shows up,
  // while the order of the indexes does not matter. The file has to use the same calculation table
  // name as kCalc.
  EXPECT_EQ(recommended, inFile);
}

}  // namespace
