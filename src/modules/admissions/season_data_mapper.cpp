/*
 * Builds the SQL that clears, probes and clones whole season tables. Table and column names are
 * spliced in as quoted identifiers, while years, provinces and ids travel as arguments. The import
 * runs DeleteRows before ExistingIDs in one transaction, so the ids of rows being replaced no
 * longer count as taken.
 */
#include "modules/admissions/season_data_mapper.hpp"

#include <algorithm>

#include "db/value.hpp"

namespace modules::admissions {

namespace {
constexpr std::size_t kIDsPerLookup = 1000;
}

base::Result<std::uint64_t> SeasonDataMapper::DeleteRows(db::Executor& ex, std::string_view table,
                                                         std::string_view year,
                                                         const ProvinceFilter& province) const {
  // The constant condition lets each filter append its own AND; with neither filter the statement
  // empties the table.
  std::string sql = "DELETE FROM " + db::QuoteIdentifier(table) + " WHERE 1=1";
  db::Args args;
  if (!year.empty()) {
    sql += " AND `year` = ?";
    args.emplace_back(std::string(year));
  }
  if (!province.column.empty()) {
    const std::string column = db::QuoteIdentifier(province.column);
    // The parentheses keep the ORs under the year's AND; without them, rows with no province would
    // go from other years too.
    sql += " AND (" + column + " = ?";
    if (province.withEmpty) sql += " OR " + column + " IS NULL OR " + column + " = ''";
    sql += ")";
    args.emplace_back(province.value);
  }
  return ex.exec(sql, args);
}

base::Result<std::set<std::string>> SeasonDataMapper::ExistingIDs(
    db::Executor& ex, std::string_view table, const std::vector<std::string>& ids) const {
  std::set<std::string> found;
  const std::string sql = "SELECT `id` FROM " + db::QuoteIdentifier(table) + " WHERE `id` IN ?";
  // 2500 ids take three queries, of 1000, 1000 and 500; an empty list runs none.
  for (std::size_t start = 0; start < ids.size(); start += kIDsPerLookup) {
    const auto end = std::min(ids.size(), start + kIDsPerLookup);
    std::vector<std::string> chunk(ids.begin() + static_cast<std::ptrdiff_t>(start),
                                   ids.begin() + static_cast<std::ptrdiff_t>(end));
    auto rows = ex.query(sql, {db::Value(std::move(chunk))});
    if (!rows) return rows.error();
    for (const auto& row : rows->rows)
      if (!row.empty() && row.front()) found.insert(*row.front());
  }
  return found;
}

base::Status SeasonDataMapper::CreateTableLike(db::Executor& ex, std::string_view table,
                                               std::string_view like) const {
  if (auto r = ex.exec("CREATE TABLE " + db::QuoteIdentifier(table) + " LIKE " +
                       db::QuoteIdentifier(like));
      !r)
    return r.error();
  return {};
}

}  // namespace modules::admissions
