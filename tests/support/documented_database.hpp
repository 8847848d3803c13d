#pragma once
// A database of a test's own that holds the documented tables only
// (tests/fixtures/documented_tables.sql: no optional column, no optional table, primary keys
// only), next to the test database on the test MariaDB. Made afresh by Create, dropped by the
// destructor.
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "support/test_env.hpp"

namespace test_support {

class DocumentedDatabase {
 public:
  // Named after the test database with `suffix` appended ("artadvisor_test_<suffix>").
  explicit DocumentedDatabase(const std::string& suffix)
      : name_(TestConfig().Database.Database + "_" + suffix) {}
  DocumentedDatabase(const DocumentedDatabase&) = delete;
  DocumentedDatabase& operator=(const DocumentedDatabase&) = delete;
  ~DocumentedDatabase() {
    if (admin_) (void)admin_->exec("DROP DATABASE IF EXISTS " + Quoted());
  }

  [[nodiscard]] const std::string& name() const { return name_; }

  // Drops any database of that name, makes it and loads the fixture's tables.
  base::Status Create() {
    auto admin = OpenTestDatabase();
    if (!admin) return admin.error();
    admin_ = std::move(admin).value();
    if (auto r = admin_->exec("DROP DATABASE IF EXISTS " + Quoted()); !r) return r.error();
    if (auto r = admin_->exec("CREATE DATABASE " + Quoted() +
                              " CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci");
        !r)
      return r.error();
    auto db = Open();
    if (!db) return db.error();
    for (const auto& sql : FixtureStatements())
      if (auto r = (*db)->exec(sql); !r) return r.error().wrap(sql);
    return {};
  }

  // A pool on it (its schema catalog read as it opens); `logger` sees every statement.
  [[nodiscard]] base::Result<std::unique_ptr<db::Database>> Open(
      db::StatementLogger logger = {}) const {
    return OpenTestDatabase([this](db::Options& o) { o.database = name_; }, std::move(logger));
  }

 private:
  [[nodiscard]] std::string Quoted() const { return "`" + name_ + "`"; }

  // The fixture's statements, one at a time (none of them holds a ';' of its own).
  static std::vector<std::string> FixtureStatements() {
    std::ifstream in(SourceDir() + "/tests/fixtures/documented_tables.sql");
    std::vector<std::string> out;
    std::string statement;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with("--")) continue;
      statement += line + "\n";
      if (line.ends_with(";")) {
        out.push_back(std::move(statement));
        statement.clear();
      }
    }
    return out;
  }

  std::string name_;
  std::unique_ptr<db::Database> admin_;
};

}  // namespace test_support
