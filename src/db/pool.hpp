#pragma once
// The connection pool behind Database: the bounded pool over MariaDB connections, with what the
// statements run on it share (their log, their timer, the schema catalog).
#include <chrono>
#include <functional>

#include "base/bounded_pool.hpp"
#include "db/connection.hpp"
#include "db/database.hpp"
#include "db/schema_catalog.hpp"

namespace db {

class Pool : public base::BoundedPool<Connection> {
 public:
  Pool(const Options& options, StatementLogger logger);

  [[nodiscard]] const StatementLogger& logger() const { return logger_; }
  [[nodiscard]] SchemaCatalogHolder& schema() { return schema_; }
  [[nodiscard]] const SchemaCatalogHolder& schema() const { return schema_; }
  [[nodiscard]] const std::function<void(std::chrono::nanoseconds)>& statementTimer() const {
    return statementTimer_;
  }

 private:
  const StatementLogger logger_;
  const std::function<void(std::chrono::nanoseconds)> statementTimer_;
  SchemaCatalogHolder schema_;
};

}  // namespace db
