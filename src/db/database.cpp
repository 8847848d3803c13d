#include "db/database.hpp"

#include <utility>

#include "db/connection.hpp"
#include "db/pool.hpp"
#include "db/sql_text.hpp"

namespace db {
namespace {

std::int64_t RowCount(const ResultSet& rs) {
  return static_cast<std::int64_t>(rs.rows.size());
}
std::int64_t RowCount(std::uint64_t affected) {
  return static_cast<std::int64_t>(affected);
}

// Runs one statement and hands it to the statement log (when there is one).
template <typename Run>
auto Logged(const Pool& pool, std::string_view sql, const Args& args, Run&& run) {
  const auto& logger = pool.logger();
  const auto& timer = pool.statementTimer();
  if (!logger && !timer) return run();
  const auto start = std::chrono::steady_clock::now();
  auto result = run();
  const std::chrono::nanoseconds elapsed = std::chrono::steady_clock::now() - start;
  if (timer) timer(elapsed);
  if (!logger) return result;
  StatementRecord record{elapsed, -1, RenderForLog(sql, args), {}};
  if (result) {
    record.rows = RowCount(*result);
  } else {
    record.error = result.error().message;
  }
  logger(record);
  return result;
}

// After a failed statement on a leased connection: a connection that died while idle (a
// database restart) empties the idle list, and a statement that never reached the server is
// worth one retry on a new connection, so the first request after a restart still succeeds.
bool RetryAfterFailure(Pool& pool, const Pool::Lease& lease, int attempt) {
  if (!lease.conn->broken() || !lease.reused) return false;
  pool.discardIdle();
  return attempt == 0 && lease.conn->failedBeforeSend();
}

// Runs `run` on a pooled connection and returns the connection.
template <typename Run>
auto OnPool(Pool& pool, Run&& run) -> decltype(run(std::declval<Connection&>())) {
  for (int attempt = 0;; ++attempt) {
    auto lease = pool.acquire(attempt > 0);
    if (!lease) return lease.error();
    auto result = run(*lease->conn);
    const bool retry = !result && RetryAfterFailure(pool, *lease, attempt);
    pool.release(std::move(lease->conn));
    if (!retry) return result;
  }
}

base::Error Finished() {
  return base::Fail("事务已提交或已回滚，不能再执行语句");
}

}  // namespace

std::string RenderForLog(std::string_view sql, const Args& args) {
  return detail::ExpandForLog(sql, args);
}

// ---- Database ----

Database::Database(std::shared_ptr<Pool> pool) : pool_(std::move(pool)) {}

Database::~Database() {
  if (pool_) pool_->close();
}

base::Result<std::unique_ptr<Database>> Database::Open(const Options& options,
                                                       StatementLogger logger) {
  auto pool = std::make_shared<Pool>(options, std::move(logger));
  if (!options.checkOnOpen) return std::unique_ptr<Database>(new Database(std::move(pool)));
  // One connection proves the server, the credentials and the schema; it stays as an idle
  // connection when idle connections are kept.
  auto lease = pool->acquire();
  if (!lease) return lease.error();
  pool->release(std::move(lease->conn));
  auto database = std::unique_ptr<Database>(new Database(std::move(pool)));
  // What the statements may name (indexes) and write (optional columns) is known from here on.
  auto catalog = ReadSchemaCatalog(*database);
  if (!catalog) return catalog.error();
  database->storeSchemaCatalog(std::move(catalog).value());
  return database;
}

base::Result<ResultSet> Database::query(std::string_view sql, const Args& args) {
  return Logged(*pool_, sql, args,
                [&] { return OnPool(*pool_, [&](Connection& c) { return c.query(sql, args); }); });
}

base::Result<std::uint64_t> Database::exec(std::string_view sql, const Args& args) {
  return Logged(*pool_, sql, args,
                [&] { return OnPool(*pool_, [&](Connection& c) { return c.exec(sql, args); }); });
}

bool Database::hasIndex(std::string_view table, std::string_view index) const {
  return pool_->schema().load()->hasIndex(table, index);
}

bool Database::hasColumn(std::string_view table, std::string_view column) const {
  return pool_->schema().load()->column(table, column) != nullptr;
}

void Database::storeSchemaCatalog(SchemaCatalog catalog) {
  pool_->schema().store(std::move(catalog));
}

std::shared_ptr<const SchemaCatalog> Database::schemaCatalog() const {
  return pool_->schema().load();
}

base::Status Database::ping() {
  return OnPool(*pool_, [](Connection& c) { return c.ping(); });
}

void Database::close() {
  pool_->close();
}

int Database::openConnections() const {
  return pool_->openCount();
}
int Database::idleConnections() const {
  return pool_->idleCount();
}

// ---- Transaction ----

struct Transaction::State {
  std::shared_ptr<Pool> pool;
  std::unique_ptr<Connection> conn;  // null once committed or rolled back

  // Ends the transaction with COMMIT or ROLLBACK and returns the connection to the pool.
  base::Status finish(std::string_view statement) {
    auto r = conn->exec(statement, {});
    // A connection whose COMMIT/ROLLBACK failed may still hold the transaction.
    if (!r) conn->markBroken();
    pool->release(std::move(conn));
    if (!r) return r.error();
    return {};
  }
};

base::Result<Transaction> Database::begin(Isolation isolation) {
  for (int attempt = 0;; ++attempt) {
    auto lease = pool_->acquire(attempt > 0);
    if (!lease) return lease.error();
    // Without SESSION the level applies to the next transaction on this connection only.
    auto started = isolation == Isolation::ReadCommitted
                       ? lease->conn->exec("SET TRANSACTION ISOLATION LEVEL READ COMMITTED", {})
                       : base::Result<std::uint64_t>(std::uint64_t{0});
    if (started) started = lease->conn->exec("START TRANSACTION", {});
    if (started)
      return Transaction(
          std::make_unique<Transaction::State>(Transaction::State{pool_, std::move(lease->conn)}));
    const bool retry = RetryAfterFailure(*pool_, *lease, attempt);
    pool_->release(std::move(lease->conn));
    if (!retry) return started.error();
  }
}

Transaction::Transaction(std::unique_ptr<State> state) : state_(std::move(state)) {}
Transaction::Transaction(Transaction&&) noexcept = default;

Transaction& Transaction::operator=(Transaction&& other) noexcept {
  if (this != &other) {
    rollback();
    state_ = std::move(other.state_);
  }
  return *this;
}

Transaction::~Transaction() {
  rollback();
}

base::Result<ResultSet> Transaction::query(std::string_view sql, const Args& args) {
  if (!state_ || !state_->conn) return Finished();
  return Logged(*state_->pool, sql, args, [&] { return state_->conn->query(sql, args); });
}

base::Result<std::uint64_t> Transaction::exec(std::string_view sql, const Args& args) {
  if (!state_ || !state_->conn) return Finished();
  return Logged(*state_->pool, sql, args, [&] { return state_->conn->exec(sql, args); });
}

bool Transaction::hasIndex(std::string_view table, std::string_view index) const {
  return state_ && state_->pool->schema().load()->hasIndex(table, index);
}

bool Transaction::hasColumn(std::string_view table, std::string_view column) const {
  return state_ && state_->pool->schema().load()->column(table, column) != nullptr;
}

base::Status Transaction::commit() {
  if (!state_ || !state_->conn) return Finished();
  return state_->finish("COMMIT");
}

void Transaction::rollback() {
  if (state_ && state_->conn) (void)state_->finish("ROLLBACK");
}

}  // namespace db
