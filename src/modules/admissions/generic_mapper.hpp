#pragma once
// The SQL of the admissions resources, written once over a record description. A mapper holds
// only the database handle it was built with: every call runs on it (or on the executor it is
// given).
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "db/page_window.hpp"
#include "db/partial_update.hpp"
#include "db/records.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"

namespace modules::admissions {

// One page of rows and the number of rows in the whole table.
template <typename T>
struct PageRows {
  std::vector<T> list;
  std::int64_t total = 0;
};

template <record::Described T>
class GenericMapper {
 public:
  using Record = T;
  static constexpr std::size_t kBatchSize = 100;

  explicit GenericMapper(db::Database& db) : db_(&db) {}

  // Counts the table, then reads one page window of it, unordered. A failed count leaves the
  // total 0; only the row query's failure is reported.
  [[nodiscard]] base::Result<PageRows<T>> FindAll(long long page, long long size) const {
    db::Database& db = *db_;
    PageRows<T> out;
    if (auto count = db.query("SELECT COUNT(*) FROM " + Table()); count && !count->rows.empty()) {
      if (const auto& cell = count->rows.front().front(); cell)
        std::from_chars(cell->data(), cell->data() + cell->size(), out.total);
    }
    std::string sql = "SELECT * FROM " + Table();
    db::Args args;
    db::AppendPageWindow(sql, args, page, size);
    auto rows = db.query(sql, args);
    if (!rows) return rows.error();
    auto list = db::ReadRecords<T>(*rows);
    if (!list) return list.error();
    out.list = std::move(*list);
    return out;
  }

  [[nodiscard]] base::Result<T> FindByID(const std::string& id) const {
    auto rows = db_->query(
        "SELECT * FROM " + Table() + " WHERE `id` = ? ORDER BY " + Table() + ".`id` LIMIT 1", {id});
    if (!rows) return rows.error();
    auto list = db::ReadRecords<T>(*rows);
    if (!list) return list.error();
    if (list->empty()) return base::Fail("record not found");
    return std::move(list->front());
  }

  // Inserts the record; its zero members with an insert default take the default, in `rec` too.
  base::Status Create(T& rec) const { return db::Insert(*db_, TableName(), rec); }

  // Writes every column under the record's id, inserting the row when the id is new.
  base::Status Update(const T& rec) const { return db::Save(*db_, TableName(), rec); }

  // One UPDATE setting the given columns (in ascending key order) on the row with `id`. Keys
  // become quoted identifiers and values bound values, so input never turns into SQL text. A
  // later duplicate key wins; an empty map issues nothing.
  base::Status UpdateFields(const std::string& id, const record::JsonObject& fields) const {
    if (fields.empty()) return {};
    auto set = db::BuildSetList<T>(fields);
    set.args.emplace_back(id);
    if (auto r = db_->exec("UPDATE " + Table() + " SET " + set.sql + " WHERE `id` = ?", set.args);
        !r)
      return r.error();
    return {};
  }

  // Removes the row; an unknown id is no error.
  base::Status Delete(const std::string& id) const {
    if (auto r = db_->exec("DELETE FROM " + Table() + " WHERE `id` = ?", {id}); !r)
      return r.error();
    return {};
  }

  // Inserts the records into `tableName` (the record's own table when empty), `batchSize` rows
  // per statement, all-or-nothing: more than one statement runs in one transaction of its own.
  base::Status BatchCreate(std::string_view tableName, std::vector<T>& records,
                           std::size_t batchSize = kBatchSize) const {
    return db::InsertBatches(*db_, TargetTable(tableName), records,
                             EffectiveBatch(batchSize, records));
  }

  // Same, inside the caller's transaction (it decides about commit and rollback).
  base::Status BatchCreateOn(db::Executor& tx, std::string_view tableName, std::vector<T>& records,
                             std::size_t batchSize = kBatchSize) const {
    return db::InsertBatchesOn(tx, TargetTable(tableName), records,
                               EffectiveBatch(batchSize, records));
  }

  // Deletes the rows whose id is in the list (one bound list); an empty list deletes nothing.
  base::Status BatchDelete(const std::vector<std::string>& ids) const {
    if (ids.empty()) return {};
    if (auto r = db_->exec("DELETE FROM " + Table() + " WHERE `id` IN ?", {db::Value(ids)}); !r)
      return r.error();
    return {};
  }

 protected:
  [[nodiscard]] db::Database& database() const { return *db_; }
  // A record whose table changes with the season names it through CurrentTableName().
  static std::string TableName() {
    if constexpr (requires { T::CurrentTableName(); })
      return T::CurrentTableName();
    else
      return std::string(T::TableName());
  }
  static std::string Table() { return db::QuoteIdentifier(TableName()); }
  static std::string TargetTable(std::string_view tableName) {
    return tableName.empty() ? TableName() : std::string(tableName);
  }
  // A batch size of 0 would never advance: it means "all rows in one statement".
  static std::size_t EffectiveBatch(std::size_t batchSize, const std::vector<T>& records) {
    return batchSize > 0 ? batchSize : std::max<std::size_t>(records.size(), 1);
  }

 private:
  db::Database* db_;
};

}  // namespace modules::admissions
