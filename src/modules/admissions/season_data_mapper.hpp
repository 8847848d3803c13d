#pragma once
// The SQL of loading and reading a season's tables as a whole: the yearly import and export and
// a new season's calculation table. Table names come from code or from a checked configuration;
// they still reach SQL only as quoted identifiers.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/records.hpp"
#include "record/description.hpp"

namespace modules::admissions {

// The rows of one province: `column` holds `value`, or (when `withEmpty`) is empty or NULL.
struct ProvinceFilter {
  std::string_view column;  // empty: no filter
  std::string value;
  bool withEmpty = false;
};

class SeasonDataMapper {
 public:
  // Deletes the rows whose `year` is `year` (every row when `year` is empty) of the province
  // the filter names; returns how many.
  [[nodiscard]] base::Result<std::uint64_t> DeleteRows(db::Executor& ex, std::string_view table,
                                                       std::string_view year,
                                                       const ProvinceFilter& province = {}) const;

  // The ids of `ids` that the table holds already.
  [[nodiscard]] base::Result<std::set<std::string>> ExistingIDs(
      db::Executor& ex, std::string_view table, const std::vector<std::string>& ids) const;

  // Creates `table` with the columns and indexes of `like`; fails when it exists.
  base::Status CreateTableLike(db::Executor& ex, std::string_view table,
                               std::string_view like) const;

  // The same, then adds the optional columns of T that `like` lacks (as the executor's schema
  // catalog knows it), so the new table holds all T stores. When one cannot be added, the new
  // table is dropped again: the command can be run once more.
  template <record::Described T>
  base::Status CreateTableLike(db::Executor& ex, std::string_view table,
                               std::string_view like) const {
    if (auto st = CreateTableLike(ex, table, like); !st) return st;
    for (const auto& f : T::Describe().fields) {
      if (!f.flags.optionalColumn || f.column.empty() || ex.hasColumn(like, f.column)) continue;
      if (auto r = ex.exec("ALTER TABLE " + db::QuoteIdentifier(table) + " ADD COLUMN " +
                           db::QuoteIdentifier(f.column) + " " + db::OptionalColumnDefinition(f));
          !r) {
        (void)ex.exec("DROP TABLE " + db::QuoteIdentifier(table));
        return r.error().wrap("添加列 " + std::string(f.column) + " 失败");
      }
    }
    return {};
  }

  template <record::Described T>
  base::Status Insert(db::Executor& ex, std::string_view table, std::vector<T>& rows) const {
    return db::InsertBatchesOn(ex, table, rows, kInsertBatch);
  }

  // Every row, by id.
  template <record::Described T>
  [[nodiscard]] base::Result<std::vector<T>> ReadAll(db::Executor& ex,
                                                     std::string_view table) const {
    auto rows = ex.query("SELECT * FROM " + db::QuoteIdentifier(table) + " ORDER BY `id`");
    if (!rows) return rows.error();
    return db::ReadRecords<T>(*rows);
  }

 private:
  static constexpr std::size_t kInsertBatch = 500;
};

}  // namespace modules::admissions
