#pragma once
// The MySQL layer: a bounded connection pool over MariaDB Connector/C, statements with bound
// values, transactions and the statement log.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/result_set.hpp"
#include "db/schema_catalog.hpp"
#include "db/value.hpp"

namespace db {

struct Options {
  std::string host;
  int port = 3306;
  std::string user;
  std::string password;
  std::string database;
  std::string charset;                              // connection character set, e.g. utf8mb4
  int maxOpenConns = 0;                             // 0: no limit
  int maxIdleConns = 0;                             // 0: keep no idle connection
  std::chrono::seconds connMaxLifetime{0};          // 0: no age limit
  std::chrono::milliseconds acquireTimeout{10000};  // a request waits this long for a connection
  // Off: Open connects nothing and the first statement meets the server (a process that only
  // builds its routes, such as the API description test).
  bool checkOnOpen = true;
  // Told the duration of every statement (metrics); runs on the caller's thread, keep it cheap.
  std::function<void(std::chrono::nanoseconds)> onStatement;
};

// One logged statement: the SQL with its values written in (secrets as '***').
struct StatementRecord {
  std::chrono::nanoseconds elapsed;
  std::int64_t rows;  // affected or returned; -1 when unknown (failed)
  std::string sql;
  std::string error;  // empty on success
};
using StatementLogger = std::function<void(const StatementRecord&)>;

// Something statements can run on: the pool itself or an open transaction.
class Executor {
 public:
  virtual ~Executor() = default;
  // `sql` holds '?' placeholders, replaced in order by the escaped `args`.
  virtual base::Result<ResultSet> query(std::string_view sql, const Args& args = {}) = 0;
  // Returns the number of affected rows.
  virtual base::Result<std::uint64_t> exec(std::string_view sql, const Args& args = {}) = 0;
  // Whether the database was seen to have this index (its schema catalog, read at start-up and
  // on reconnecting): a statement names an index only then.
  [[nodiscard]] virtual bool hasIndex(std::string_view /*table*/,
                                      std::string_view /*index*/) const {
    return false;
  }
  // Whether the table was seen to have this column: an optional column is written and read only
  // then.
  [[nodiscard]] virtual bool hasColumn(std::string_view /*table*/,
                                       std::string_view /*column*/) const {
    return false;
  }
};

class Connection;
class Pool;

// A transaction on one pooled connection. Rolled back on destruction unless committed.
class Transaction final : public Executor {
 public:
  Transaction(Transaction&&) noexcept;
  Transaction& operator=(Transaction&&) noexcept;
  ~Transaction() override;
  base::Result<ResultSet> query(std::string_view sql, const Args& args = {}) override;
  base::Result<std::uint64_t> exec(std::string_view sql, const Args& args = {}) override;
  [[nodiscard]] bool hasIndex(std::string_view table, std::string_view index) const override;
  [[nodiscard]] bool hasColumn(std::string_view table, std::string_view column) const override;
  base::Status commit();
  void rollback();

 private:
  friend class Database;
  struct State;
  explicit Transaction(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class Database final : public Executor {
 public:
  // Opens the pool and checks the server with one connection (wrong credentials, a missing
  // schema or an unreachable server fail here), then reads the schema catalog.
  static base::Result<std::unique_ptr<Database>> Open(const Options& options,
                                                      StatementLogger logger = {});
  ~Database() override;

  base::Result<ResultSet> query(std::string_view sql, const Args& args = {}) override;
  base::Result<std::uint64_t> exec(std::string_view sql, const Args& args = {}) override;
  [[nodiscard]] bool hasIndex(std::string_view table, std::string_view index) const override;
  [[nodiscard]] bool hasColumn(std::string_view table, std::string_view column) const override;
  // The schema catalog statements consult; empty until one is stored. Whoever reads the
  // catalog (start-up, a reconnect) stores it here.
  void storeSchemaCatalog(SchemaCatalog catalog);
  [[nodiscard]] std::shared_ptr<const SchemaCatalog> schemaCatalog() const;
  // READ COMMITTED takes no gap locks: concurrent transactions that update and insert rows of
  // different owners in the same index ranges then do not deadlock one another.
  enum class Isolation { ServerDefault, ReadCommitted };
  base::Result<Transaction> begin(Isolation isolation = Isolation::ServerDefault);
  // One round trip to the server on a pooled connection (readiness checks).
  base::Status ping();
  void close();

  // Pool statistics for tests and diagnostics.
  [[nodiscard]] int openConnections() const;
  [[nodiscard]] int idleConnections() const;

 private:
  explicit Database(std::shared_ptr<Pool> pool);
  std::shared_ptr<Pool> pool_;
};

// Runs `work(transaction)` in a transaction of its own: committed when the work succeeds, rolled
// back (by the transaction's destructor) when it fails. Returns the work's failure or the
// commit's.
template <typename Work>
base::Status InTransaction(Database& db, Database::Isolation isolation, Work&& work) {
  auto tx = db.begin(isolation);
  if (!tx) return tx.error();
  if (base::Status st = work(*tx); !st) return st;
  return tx->commit();
}

// Writes `sql` with the values bound in, as the statement log shows it (secrets as '***').
// Escaping here is for display only; statements use the connection's own escaping.
std::string RenderForLog(std::string_view sql, const Args& args);

}  // namespace db
