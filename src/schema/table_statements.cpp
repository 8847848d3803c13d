/*
 * Finds a table's CREATE statement by exact name in a list compiled in from table_statements.inc;
 * the first match wins.
 */
#include "schema/table_statements.hpp"

namespace schema {
namespace {

struct Entry {
  std::string_view table;
  std::string_view statement;
};

constexpr Entry kEntries[] = {
#include "table_statements.inc"
};

}  // namespace

std::string_view CreateTableStatement(std::string_view table) {
  for (const auto& e : kEntries)
    if (e.table == table) return e.statement;
  return {};
}

}  // namespace schema
