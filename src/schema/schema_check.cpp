/*
 * Compares the catalog of a live database with the expected tables and recommended indexes, and
 * words the outcome. InspectDatabase reads the catalog, has CheckSchema turn it into a report,
 * then hands the catalog to the database object. In the report, problems make the schema a
 * mismatch, while missing indexes, optional columns and optional tables only lead to advice. The
 * Describe functions word that advice for both the log and ReportLines; the two statement builders
 * return SQL text and run nothing.
 */
#include "schema/schema_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "common/logger.hpp"
#include "db/database.hpp"
#include "db/value.hpp"

namespace schema {
namespace {

constexpr std::string_view kMismatch = "数据库结构不符: ";

// Compares exactly, case included, so the type must be the bare lower-case name: "varchar"
// matches, "VARCHAR" or "varchar(32)" does not.
bool OneOf(std::string_view type, std::initializer_list<std::string_view> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool IsTextType(std::string_view type) {
  return OneOf(type, {"char", "varchar", "tinytext", "text", "mediumtext", "longtext"});
}
// The text types without char and varchar. CreateIndexStatement uses it to decide which columns
// need a prefix length.
bool IsUnboundedTextType(std::string_view type) {
  return OneOf(type, {"tinytext", "text", "mediumtext", "longtext"});
}
bool IsIntegerType(std::string_view type) {
  return OneOf(type, {"tinyint", "smallint", "mediumint", "int", "integer", "bigint"});
}
bool IsNumberType(std::string_view type) {
  return IsIntegerType(type) || OneOf(type, {"decimal", "numeric", "float", "double", "real"});
}
bool IsTimeType(std::string_view type) {
  return OneOf(type, {"datetime", "timestamp", "date"});
}

// Why the column cannot hold what the service stores in it; empty when it can.
std::string Unfit(const ExpectedColumn& expected, const db::ColumnInfo& actual) {
  // Returns the first reason found, so a column that is too short in both characters and bytes is
  // reported for its characters only.
  const std::string_view type = actual.dataType;
  switch (expected.use) {
    case ColumnUse::Integer:
      // An integer member may sit in any numeric column (a DOUBLE count reads back whole).
      return IsNumberType(type) ? "" : fmt::format("类型 {} 不能存放整数", type);
    case ColumnUse::Number:
      return IsNumberType(type) ? "" : fmt::format("类型 {} 不能存放数值", type);
    case ColumnUse::Time:
      return IsTimeType(type) ? "" : fmt::format("类型 {} 不能存放时间", type);
    case ColumnUse::Text:
      break;
  }
  if (!IsTextType(type)) return fmt::format("类型 {} 不能存放文本", type);
  // A 0 on either side turns the comparison off. With an expected 64, a column of 32 characters is
  // reported and one of 64 passes. The `> 0` test also comes before the cast, so a negative length
  // cannot become a huge one.
  if (expected.maxChars > 0 && actual.maxChars > 0 &&
      static_cast<std::size_t>(actual.maxChars) < expected.maxChars)
    return fmt::format("只能存放 {} 个字符，服务会写入最多 {} 个", actual.maxChars,
                       expected.maxChars);
  // Checked apart from the characters, since one character of utf8mb4 takes up to four bytes and a
  // column can have a limit in bytes alone.
  if (expected.maxBytes > 0 && actual.maxBytes > 0 &&
      static_cast<std::size_t>(actual.maxBytes) < expected.maxBytes)
    return fmt::format("只能存放 {} 字节，服务会写入最多 {} 字节", actual.maxBytes,
                       expected.maxBytes);
  return "";
}

// An index of another name over the same leading columns serves as well.
bool Served(const RecommendedIndex& wanted, const db::TableInfo& table) {
  // The name alone settles it: an index of the wanted name is accepted without looking at its
  // columns.
  if (table.indexes.contains(std::string(wanted.name))) return true;
  return std::any_of(table.indexes.begin(), table.indexes.end(), [&](const auto& index) {
    const auto& columns = index.second;
    if (columns.size() < wanted.columns.size()) return false;
    // Extra columns at the end of the existing index do no harm, as a B-tree serves any leading
    // part of its key. Only names are compared; a wanted DESC plays no part.
    for (std::size_t i = 0; i < wanted.columns.size(); ++i)
      if (columns[i] != wanted.columns[i].name) return false;
    return true;
  });
}

std::string ColumnList(const RecommendedIndex& index) {
  std::string out;
  for (const auto& column : index.columns) {
    if (!out.empty()) out += ", ";
    out += column.name;
    if (column.descending) out += " DESC";
  }
  return out;
}

}  // namespace

// Problems take precedence: a database with both a wrong column and a missing index reports
// "mismatch".
std::string_view SchemaReport::status() const {
  if (!problems.empty()) return "mismatch";
  return complete() ? "ok" : "missing_indexes";
}

// Works on the catalog alone, without queries, and collects every finding instead of stopping at
// the first, so one run shows all there is to mend.
SchemaReport CheckSchema(const db::SchemaCatalog& catalog, std::string_view calculationTable) {
  SchemaReport report;
  for (const auto& expected : ExpectedTables(calculationTable)) {
    const db::TableInfo* table = catalog.table(expected.name);
    // Comes before the general null test, which would count the table as a problem. Both branches
    // skip the column checks, so an absent table gives one entry rather than one per column.
    if (table == nullptr && expected.optional) {
      report.missingOptionalTables.push_back(expected.name);
      continue;
    }
    if (table == nullptr) {
      report.problems.push_back(fmt::format("{}缺少表 {}", kMismatch, expected.name));
      continue;
    }
    for (const auto& column : expected.columns) {
      const db::ColumnInfo* actual = catalog.column(expected.name, column.name);
      if (actual == nullptr) {
        report.problems.push_back(
            fmt::format("{}表 {} 缺少列 {}", kMismatch, expected.name, column.name));
        continue;
      }
      if (auto why = Unfit(column, *actual); !why.empty())
        report.problems.push_back(
            fmt::format("{}表 {} 列 {} {}", kMismatch, expected.name, column.name, why));
    }
    // Only presence is tested here; the type of an existing optional column is not compared.
    for (const auto& column : expected.optionalColumns) {
      if (catalog.column(expected.name, column.name) == nullptr)
        report.missingOptionalColumns.push_back({expected.name, column});
    }
  }
  // Iterates by non-const reference so that a missing index can be moved into the report.
  for (auto& index : RecommendedIndexes(calculationTable)) {
    const db::TableInfo* table = catalog.table(index.table);
    // An absent table gets no index advice; if it is an expected one, the loop above has already
    // listed it.
    if (table == nullptr || Served(index, *table)) continue;
    // An index over a column the table lacks cannot be made; the problem above names it.
    const bool columnsThere = std::all_of(
        index.columns.begin(), index.columns.end(),
        [&](const IndexColumn& c) { return catalog.column(index.table, c.name) != nullptr; });
    if (columnsThere) report.missingIndexes.push_back(std::move(index));
  }
  return report;
}

std::string DescribeMissingIndex(const RecommendedIndex& index) {
  return fmt::format(
      "数据库缺少推荐索引 {} (表 {}: {})，会变慢的语句: {}；可用 artadvisor-admin schema "
      "upgrade 创建",
      index.name, index.table, ColumnList(index), index.speedsUp);
}

// Logs the advice only; problems are left to the caller. The text goes in as an argument of "{}",
// so braces in it are not read as format fields.
void WarnOfMissing(const SchemaReport& report) {
  for (const auto& index : report.missingIndexes) common::Warn("{}", DescribeMissingIndex(index));
  for (const auto& column : report.missingOptionalColumns)
    common::Warn("{}", DescribeMissingColumn(column));
  for (const auto& table : report.missingOptionalTables)
    common::Warn("{}", DescribeMissingTable(table));
}

std::string DescribeMissingTable(std::string_view table) {
  return fmt::format(
      "数据库缺少可选表 {}，相关的新数据不会使用；可用 artadvisor-admin schema upgrade 创建",
      table);
}

std::string DescribeMissingColumn(const MissingOptionalColumn& missing) {
  return fmt::format(
      "数据库缺少可选列 {}.{}，相关的新数据不会保存或显示；可用 artadvisor-admin schema upgrade "
      "添加",
      missing.table, missing.column.name);
}

// The names are quoted, but the definition goes in as it stands because it is SQL itself, such as
// "VARCHAR(32) NULL".
std::string AddColumnStatement(const MissingOptionalColumn& missing) {
  return fmt::format("ALTER TABLE {} ADD COLUMN {} {}", db::QuoteIdentifier(missing.table),
                     db::QuoteIdentifier(missing.column.name), missing.column.definition);
}

// Problems come first and the verdict is the last line in every case; the advice is listed even
// when the check fails.
std::vector<std::string> ReportLines(const SchemaReport& report) {
  std::vector<std::string> lines = report.problems;
  for (const auto& index : report.missingIndexes) lines.push_back(DescribeMissingIndex(index));
  for (const auto& column : report.missingOptionalColumns)
    lines.push_back(DescribeMissingColumn(column));
  for (const auto& table : report.missingOptionalTables)
    lines.push_back(DescribeMissingTable(table));
  if (!report.fits()) {
    lines.push_back(fmt::format("数据库结构检查未通过: {} 个问题", report.problems.size()));
  } else if (!report.complete()) {
    lines.push_back(fmt::format("数据库结构检查通过，缺少 {} 个推荐索引、{} 个可选列、{} 个可选表",
                                report.missingIndexes.size(), report.missingOptionalColumns.size(),
                                report.missingOptionalTables.size()));
  } else {
    lines.emplace_back("数据库结构检查通过");
  }
  return lines;
}

std::string CreateIndexStatement(const RecommendedIndex& index, const db::SchemaCatalog& catalog) {
  // A TEXT column takes part in an index only through a prefix; 191 characters of utf8mb4 fit
  // the smallest key limit of InnoDB (767 bytes).
  constexpr int kTextPrefix = 191;
  std::string columns;
  for (const auto& column : index.columns) {
    if (!columns.empty()) columns += ", ";
    columns += db::QuoteIdentifier(column.name);
    const db::ColumnInfo* info = catalog.column(index.table, column.name);
    // 191 characters of 4 bytes make 764 bytes, while 192 would make 768 and pass the limit. char
    // and varchar columns are indexed whole, and a column the catalog does not know gets no
    // prefix.
    if (info != nullptr && IsUnboundedTextType(info->dataType))
      columns += fmt::format("({})", kTextPrefix);
    // Must follow the prefix: the grammar wants `name(191) DESC`.
    if (column.descending) columns += " DESC";
  }
  return fmt::format("ALTER TABLE {} ADD INDEX {} ({})", db::QuoteIdentifier(index.table),
                     db::QuoteIdentifier(index.name), columns);
}

base::Result<SchemaReport> InspectDatabase(db::Executor& source, db::Database& user,
                                           std::string_view calculationTable) {
  auto catalog = db::ReadSchemaCatalog(source);
  // On a failed read the function returns here, and `user` keeps whatever catalog it had.
  if (!catalog) return catalog.error();
  SchemaReport report = CheckSchema(*catalog, calculationTable);
  // Comes after the check because the catalog is moved away; the report holds no pointers into it.
  // It is stored even when the report lists problems, so the caller has to look at the report.
  user.storeSchemaCatalog(std::move(catalog).value());
  return report;
}

}  // namespace schema
