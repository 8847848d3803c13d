#pragma once
// What the service needs of the database it is given: the tables and columns it reads or
// writes, each with the use it makes of it, and the indexes it would like. The tables are made
// and kept by whoever runs the service; an index is a recommendation, never a precondition.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace schema {

// What the service does with a column, and so which types can hold it.
enum class ColumnUse { Text, Integer, Number, Time };

struct ExpectedColumn {
  std::string name;
  ColumnUse use = ColumnUse::Text;
  std::size_t maxChars = 0;  // text: the longest the service writes, in characters (0: no bound)
  std::size_t maxBytes = 0;  // text: the same in bytes
};

// A column of newer data the service uses where it is there and does without where it is not.
struct OptionalColumn {
  std::string name;
  std::string definition;  // what `schema upgrade` adds: "VARCHAR(32) NULL"
};

struct ExpectedTable {
  std::string name;
  std::vector<ExpectedColumn> columns;
  std::vector<OptionalColumn> optionalColumns;
  // A table of newer data: the service does without it, `schema upgrade` creates it.
  bool optional = false;
};

// The tables every feature needs; the season's calculation table under `calculationTable`.
std::vector<ExpectedTable> ExpectedTables(std::string_view calculationTable);

struct IndexColumn {
  std::string_view name;
  bool descending = false;
};

struct RecommendedIndex {
  std::string table;
  std::string_view name;
  std::vector<IndexColumn> columns;
  std::string_view speedsUp;  // the statement it serves, as the warning names it
};

// The indexes db/schema.sql makes, with the season's calculation table under its name.
std::vector<RecommendedIndex> RecommendedIndexes(std::string_view calculationTable);

}  // namespace schema
