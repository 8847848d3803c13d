#include "db/schema_catalog.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

#include "db/database.hpp"

namespace db {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return out;
}

std::int64_t NumberOr0(const std::optional<std::string>& cell) {
  if (!cell) return 0;
  std::int64_t value = 0;
  const auto* end = cell->data() + cell->size();
  const auto [ptr, ec] = std::from_chars(cell->data(), end, value);
  return ec == std::errc() ? value : 0;
}

std::string TextOf(const std::optional<std::string>& cell) {
  return cell ? *cell : std::string();
}

}  // namespace

const TableInfo* SchemaCatalog::table(std::string_view name) const {
  const auto it = tables.find(Lower(name));
  return it == tables.end() ? nullptr : &it->second;
}

const ColumnInfo* SchemaCatalog::column(std::string_view tableName,
                                        std::string_view columnName) const {
  const TableInfo* t = table(tableName);
  if (t == nullptr) return nullptr;
  const auto it = t->columns.find(Lower(columnName));
  return it == t->columns.end() ? nullptr : &it->second;
}

bool SchemaCatalog::hasIndex(std::string_view tableName, std::string_view index) const {
  const TableInfo* t = table(tableName);
  return t != nullptr && t->indexes.contains(Lower(index));
}

base::Result<SchemaCatalog> ReadSchemaCatalog(Executor& ex) {
  // Labels are given explicitly: MySQL 8 answers information_schema's in upper case.
  auto columns = ex.query(
      "SELECT TABLE_NAME AS table_name, COLUMN_NAME AS column_name, DATA_TYPE AS data_type, "
      "CHARACTER_MAXIMUM_LENGTH AS max_chars, CHARACTER_OCTET_LENGTH AS max_bytes "
      "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE()");
  if (!columns) return columns.error();
  auto indexes = ex.query(
      "SELECT TABLE_NAME AS table_name, INDEX_NAME AS index_name, COLUMN_NAME AS column_name "
      "FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
      "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX");
  if (!indexes) return indexes.error();

  SchemaCatalog catalog;
  for (const auto& row : columns->rows) {
    ColumnInfo info{Lower(TextOf(row[2])), NumberOr0(row[3]), NumberOr0(row[4])};
    catalog.tables[Lower(TextOf(row[0]))].columns.emplace(Lower(TextOf(row[1])), std::move(info));
  }
  for (const auto& row : indexes->rows) {
    catalog.tables[Lower(TextOf(row[0]))].indexes[Lower(TextOf(row[1]))].push_back(
        Lower(TextOf(row[2])));
  }
  return catalog;
}

void SchemaCatalogHolder::store(SchemaCatalog catalog) {
  auto next = std::make_shared<const SchemaCatalog>(std::move(catalog));
  const std::lock_guard lock(mu_);
  catalog_ = std::move(next);
}

std::shared_ptr<const SchemaCatalog> SchemaCatalogHolder::load() const {
  const std::lock_guard lock(mu_);
  return catalog_;
}

}  // namespace db
