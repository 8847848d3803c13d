#pragma once
// The lengths of the text columns as db/schema.sql declares them (generated into the build), put
// into record descriptions so that binding can refuse text that would not fit.
#include <cstddef>
#include <optional>
#include <string_view>

#include "record/description.hpp"

namespace common {

struct ColumnLength {
  std::size_t chars = 0;  // VARCHAR(n): n characters
  std::size_t bytes = 0;  // TEXT: 65535 bytes
};

// nullopt for a column the schema does not declare as text.
std::optional<ColumnLength> ColumnLengthOf(std::string_view table, std::string_view column);

// The field with the limits of `table`.`column`.
template <typename T>
record::Field<T> StoredAs(record::Field<T> f, std::string_view table, std::string_view column) {
  if (const auto length = ColumnLengthOf(table, column)) {
    f.maxLength = length->chars;
    f.maxBytes = length->bytes;
  }
  return f;
}

// A table record's description with each field's limits taken from its column.
template <typename T>
record::Description<T> WithColumnLengths(record::Description<T> d) {
  for (auto& f : d.fields) {
    if (!f.column.empty()) f = StoredAs(f, d.table, f.column);
  }
  return d;
}

}  // namespace common
