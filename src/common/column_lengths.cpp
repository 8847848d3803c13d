/*
 * Looks up a text column's length limits by a linear scan of a table compiled into the program.
 */
#include "common/column_lengths.hpp"

namespace common {
namespace {

struct Entry {
  std::string_view table;
  std::string_view column;
  std::size_t chars;
  std::size_t bytes;
};

constexpr Entry kEntries[] = {
#include "column_lengths.inc"
};

}  // namespace

std::optional<ColumnLength> ColumnLengthOf(std::string_view table, std::string_view column) {
  // Names must match exactly, including case; the first matching entry wins.
  for (const auto& e : kEntries)
    if (e.table == table && e.column == column) return ColumnLength{e.chars, e.bytes};
  return std::nullopt;
}

}  // namespace common
