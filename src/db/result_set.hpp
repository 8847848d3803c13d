#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// Rows as text (the text protocol); NULL is nullopt. Columns are addressed by their labels.
struct ResultSet {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
  std::uint64_t affectedRows = 0;

  // Index of a column label, or -1.
  [[nodiscard]] int columnIndex(std::string_view label) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i] == label) return static_cast<int>(i);
    return -1;
  }
};

}  // namespace db
