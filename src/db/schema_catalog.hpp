#pragma once
// What the connected database holds: its tables, their columns with their types and its
// indexes, as information_schema tells them (the same on MariaDB and MySQL). Statements that
// name an index ask here first: an index is a hint the server may lack, never a precondition.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace db {

class Executor;

struct ColumnInfo {
  std::string dataType;       // lower case, as information_schema names it: varchar, bigint, ...
  std::int64_t maxChars = 0;  // text columns: characters it holds (0 for other types)
  std::int64_t maxBytes = 0;  // text columns: bytes it holds
};

struct TableInfo {
  std::map<std::string, ColumnInfo> columns;                // by lower-case name
  std::map<std::string, std::vector<std::string>> indexes;  // lower-case name -> its columns
};

struct SchemaCatalog {
  std::map<std::string, TableInfo> tables;  // by lower-case name

  [[nodiscard]] const TableInfo* table(std::string_view name) const;
  [[nodiscard]] const ColumnInfo* column(std::string_view table, std::string_view column) const;
  [[nodiscard]] bool hasIndex(std::string_view table, std::string_view index) const;
};

// Reads the catalog of the connection's current database: two statements.
base::Result<SchemaCatalog> ReadSchemaCatalog(Executor& ex);

// The catalog last read, shared by every user of one pool; replaced whole, read without waiting
// on a reader. Empty (no table, no index) until a catalog is stored.
class SchemaCatalogHolder {
 public:
  void store(SchemaCatalog catalog);
  [[nodiscard]] std::shared_ptr<const SchemaCatalog> load() const;

 private:
  mutable std::mutex mu_;
  std::shared_ptr<const SchemaCatalog> catalog_ = std::make_shared<const SchemaCatalog>();
};

}  // namespace db
