#pragma once
// Rows -> described records by column label, and the INSERT statements built from a
// description (multi-row, with insert defaults).
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "record/description.hpp"

namespace db {

namespace detail {
bool ParseInt(const std::string& text, std::int64_t& out);
bool ParseDouble(const std::string& text, double& out);
}  // namespace detail

// Reads every row into a record: a column label fills the member with that column name.
// Labels that name no member are ignored; NULL leaves the member zero.
template <record::Described T>
base::Result<std::vector<T>> ReadRecords(const ResultSet& rs) {
  const auto& desc = T::Describe();
  std::vector<const record::Field<T>*> byIndex(rs.columns.size(), nullptr);
  for (std::size_t i = 0; i < rs.columns.size(); ++i) byIndex[i] = desc.byColumn(rs.columns[i]);
  std::vector<T> out;
  out.reserve(rs.rows.size());
  for (const auto& row : rs.rows) {
    T rec{};
    for (std::size_t i = 0; i < row.size(); ++i) {
      const auto* f = byIndex[i];
      if (f == nullptr || !row[i]) continue;
      const std::string& text = *row[i];
      bool ok = true;
      record::VisitStored(*f, rec, [&](auto& m) {
        using M = std::remove_cvref_t<decltype(m)>;
        if constexpr (std::is_same_v<M, std::string>)
          m = text;
        else if constexpr (std::is_same_v<M, std::int64_t>)
          ok = detail::ParseInt(text, m);
        else if constexpr (std::is_same_v<M, double>)
          ok = detail::ParseDouble(text, m);
        else {
          auto t = record::Time::ParseDbText(text);
          ok = t.has_value();
          if (ok) m = *t;
        }
      });
      if (!ok) return base::Fail("读取列 " + rs.columns[i] + " 失败: 无法转换 \"" + text + "\"");
    }
    out.push_back(std::move(rec));
  }
  return out;
}

// The bound value of one member (zero time binds as NULL; secret members are marked).
template <record::Described T>
Value MemberValue(const record::Field<T>& f, const T& rec) {
  Value out;
  record::VisitStored(f, rec, [&](const auto& m) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m)>, std::string>)
      out = f.flags.secret ? Value::Secret(m) : Value(m);
    else
      out = Value(m);
  });
  return out;
}

// Writes the insert default into every zero member that has one (so the caller sees it).
template <record::Described T>
void ApplyInsertDefaults(T& rec) {
  for (const auto& f : T::Describe().fields) {
    if (std::holds_alternative<std::monostate>(f.insertDefault)) continue;
    record::VisitStored(f, rec, [&](auto& m) {
      using M = std::remove_cvref_t<decltype(m)>;
      if constexpr (std::is_same_v<M, std::string>) {
        if (m.empty()) m = std::get<std::string>(f.insertDefault);
      } else if constexpr (std::is_same_v<M, std::int64_t>) {
        if (m == 0) m = std::get<std::int64_t>(f.insertDefault);
      } else if constexpr (std::is_same_v<M, double>) {
        if (m == 0) m = std::get<double>(f.insertDefault);
      }
    });
  }
}

// The column an optional member is given where a table lacks it, as db/schema.sql declares such
// columns: "BIGINT NULL DEFAULT 0", "DOUBLE NULL", "DATETIME(3) NULL", "VARCHAR(n) NULL" for
// text with a length, else "TEXT NULL".
template <typename T>
std::string OptionalColumnDefinition(const record::Field<T>& f) {
  switch (f.kind()) {
    case record::Kind::Int:
      return "BIGINT NULL DEFAULT 0";
    case record::Kind::Double:
      return "DOUBLE NULL";
    case record::Kind::Time:
      return "DATETIME(3) NULL";
    default:
      break;
  }
  if (f.maxLength > 0) return "VARCHAR(" + std::to_string(f.maxLength) + ") NULL";
  return "TEXT NULL";
}

// Columns of the record that are stored (in declaration order); an optional column only where
// `ex` has seen it in `table`.
template <record::Described T>
std::vector<const record::Field<T>*> StoredFields(const Executor* ex = nullptr,
                                                  std::string_view table = {}) {
  std::vector<const record::Field<T>*> out;
  for (const auto& f : T::Describe().fields) {
    if (f.column.empty()) continue;
    if (f.flags.optionalColumn && (ex == nullptr || !ex->hasColumn(table, f.column))) continue;
    out.push_back(&f);
  }
  return out;
}

// "INSERT INTO `table` (`a`,`b`) VALUES (?,?),(?,?)" with its arguments; optional columns only
// where `ex` has them.
template <record::Described T>
std::pair<std::string, Args> InsertStatement(std::string_view table, const std::vector<T>& recs,
                                             const Executor* ex = nullptr) {
  const auto fields = StoredFields<T>(ex, table);
  std::string sql = "INSERT INTO " + QuoteIdentifier(table) + " (";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) sql += ',';
    sql += QuoteIdentifier(fields[i]->column);
  }
  sql += ") VALUES ";
  std::string tuple = "(";
  for (std::size_t i = 0; i < fields.size(); ++i) tuple += i ? ",?" : "?";
  tuple += ')';
  Args args;
  args.reserve(fields.size() * recs.size());
  for (std::size_t r = 0; r < recs.size(); ++r) {
    if (r) sql += ',';
    sql += tuple;
    for (const auto* f : fields) args.push_back(MemberValue(*f, recs[r]));
  }
  return {std::move(sql), std::move(args)};
}

// Inserts one record (defaults applied to `rec` first).
template <record::Described T>
base::Status Insert(Executor& ex, std::string_view table, T& rec) {
  ApplyInsertDefaults(rec);
  auto [sql, args] = InsertStatement<T>(table, std::vector<T>{rec}, &ex);
  auto r = ex.exec(sql, args);
  if (!r) return r.error();
  return {};
}

// Inserts records `batchSize` rows per statement; when more than one statement is needed they
// all run in one transaction of their own, so a failure leaves no row behind.
template <record::Described T>
base::Status InsertBatches(Database& db, std::string_view table, std::vector<T>& recs,
                           std::size_t batchSize);

// Same, on an executor the caller controls (its own transaction).
template <record::Described T>
base::Status InsertBatchesOn(Executor& ex, std::string_view table, std::vector<T>& recs,
                             std::size_t batchSize) {
  for (auto& r : recs) ApplyInsertDefaults(r);
  if (batchSize == 0) batchSize = recs.size();
  for (std::size_t start = 0; start < recs.size(); start += batchSize) {
    const std::size_t end = std::min(recs.size(), start + batchSize);
    std::vector<T> chunk(recs.begin() + static_cast<long>(start),
                         recs.begin() + static_cast<long>(end));
    auto [sql, args] = InsertStatement<T>(table, chunk, &ex);
    if (auto r = ex.exec(sql, args); !r) return r.error();
  }
  return {};
}

template <record::Described T>
base::Status InsertBatches(Database& db, std::string_view table, std::vector<T>& recs,
                           std::size_t batchSize) {
  if (batchSize == 0 || recs.size() <= batchSize)
    return InsertBatchesOn(db, table, recs, batchSize);
  auto tx = db.begin();
  if (!tx) return tx.error();
  if (auto st = InsertBatchesOn(*tx, table, recs, batchSize); !st) return st;
  return tx->commit();
}

// Saves the whole record under its primary key `id`: every stored column but `skipColumns`
// takes the record's value; where no row has that id the record is inserted.
template <record::Described T>
base::Status Save(Executor& ex, std::string_view table, const T& rec,
                  const std::vector<std::string_view>& skipColumns = {}) {
  const auto fields = StoredFields<T>(&ex, table);
  std::string cols, marks, updates;
  Args args;
  for (const auto* f : fields) {
    if (!cols.empty()) {
      cols += ',';
      marks += ',';
    }
    cols += QuoteIdentifier(f->column);
    marks += '?';
    args.push_back(MemberValue(*f, rec));
    bool skip = f->column == "id";
    for (auto s : skipColumns) skip = skip || f->column == s;
    if (skip) continue;
    if (!updates.empty()) updates += ',';
    updates += QuoteIdentifier(f->column) + "=VALUES(" + QuoteIdentifier(f->column) + ")";
  }
  std::string sql = "INSERT INTO " + QuoteIdentifier(table) + " (" + cols + ") VALUES (" + marks +
                    ") ON DUPLICATE KEY UPDATE " + updates;
  if (auto r = ex.exec(sql, args); !r) return r.error();
  return {};
}

}  // namespace db
