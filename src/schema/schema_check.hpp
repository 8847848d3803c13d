#pragma once
// The check of the database the service is given, against what it needs (expected_schema):
// a missing table or column, or one whose type cannot hold what the service stores, is a
// problem the service cannot start with; a missing recommended index only costs speed.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/schema_catalog.hpp"
#include "schema/expected_schema.hpp"

namespace db {
class Database;
class Executor;
}  // namespace db

namespace schema {

struct MissingOptionalColumn {
  std::string table;
  OptionalColumn column;
};

struct SchemaReport {
  std::vector<std::string> problems;             // one line each, naming table and column
  std::vector<RecommendedIndex> missingIndexes;  // of the tables the database has
  std::vector<MissingOptionalColumn> missingOptionalColumns;
  std::vector<std::string> missingOptionalTables;

  [[nodiscard]] bool fits() const { return problems.empty(); }
  // Nothing for `schema upgrade` to add.
  [[nodiscard]] bool complete() const {
    return missingIndexes.empty() && missingOptionalColumns.empty() &&
           missingOptionalTables.empty();
  }
  // As /readyz shows it: "ok", "missing_indexes" (or optional columns: still ready) or
  // "mismatch".
  [[nodiscard]] std::string_view status() const;
};

SchemaReport CheckSchema(const db::SchemaCatalog& catalog, std::string_view calculationTable);

// The warning for a missing recommended index: its name, table, columns and what it speeds up.
std::string DescribeMissingIndex(const RecommendedIndex& index);

// The report as `schema check` and `--check-config` print it: each problem, each missing index,
// then one summary line.
std::vector<std::string> ReportLines(const SchemaReport& report);

// One WARN line for each missing index and optional column.
void WarnOfMissing(const SchemaReport& report);

// The note for a missing optional column: what the service does without it.
std::string DescribeMissingColumn(const MissingOptionalColumn& missing);
std::string AddColumnStatement(const MissingOptionalColumn& missing);
// The same for an optional table; it is created as db/schema.sql creates it, with its indexes.
std::string DescribeMissingTable(std::string_view table);

// The statement that makes the index on this database (text columns indexed by a prefix).
std::string CreateIndexStatement(const RecommendedIndex& index, const db::SchemaCatalog& catalog);

// Reads the catalog through `source`, hands it to `user` (the pool whose statements consult it;
// often the same database) and checks it against the season's calculation table.
base::Result<SchemaReport> InspectDatabase(db::Executor& source, db::Database& user,
                                           std::string_view calculationTable);

}  // namespace schema
