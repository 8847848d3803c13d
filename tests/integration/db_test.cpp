// The db layer against the real test MariaDB: escaping, identifier quoting, list expansion,
// transactions, batched inserts, the statement log, times, and the pool's limits and recovery.
#include "db/database.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/connections.hpp"
#include "db/records.hpp"
#include "record/description.hpp"
#include "support/test_env.hpp"

namespace {

// The table is shared by all runs and stays in place afterwards; tests remove only the rows of
// their own id range.
constexpr const char* kTable = "db_layer_probe";
// A column whose name needs quoting: a backquote and a question mark inside.
constexpr const char* kOddColumn = "odd`col?";

// The record type used to test mapping between structs and rows. It covers every column of the
// probe table except the oddly named one, which is reached only by hand-written SQL.
struct ProbeRow {
  std::int64_t id = 0;
  std::string name;
  double score = 0;
  record::Time at;
  std::string secret;

  static const record::Description<ProbeRow>& Describe();
};

const record::Description<ProbeRow>& ProbeRow::Describe() {
  using R = ProbeRow;
  using F = record::Field<R>;
  // Two entries carry behaviour the tests rely on: an empty name is replaced by "无名" on insert,
  // and the secret flag makes the statement log show a mask instead of the value.
  static const record::Description<R> d{
      "ProbeRow",
      kTable,
      {
          F{"ID", "id", "id", &R::id},
          F{"Name", "name", "name", &R::name, std::string("无名")},
          F{"Score", "score", "score", &R::score},
          F{"At", "at", "at", &R::at},
          F{"Secret", "secret", "", &R::secret, {}, {}, record::FieldFlags{.secret = true}},
      }};
  return d;
}

// Base options for all tests here, with room for five connections. The pool tests take a copy and
// lower the limits they examine.
db::Options TestOptions() {
  auto o = config::DatabaseOptions(test_support::TestConfig().Database);
  o.maxOpenConns = 5;
  o.maxIdleConns = 5;
  return o;
}

class DbTest : public ::testing::Test {
 protected:
  // Each test run works on a random id range of its own, so runs may overlap on the one table.
  void SetUp() override {
    auto opened = db::Database::Open(TestOptions(), [this](const db::StatementRecord& r) {
      const std::lock_guard lock(logMu_);
      log_.push_back(r);
    });
    ASSERT_TRUE(opened.ok()) << "test MariaDB not reachable (scripts/services start test): "
                             << opened.error().message;
    db_ = std::move(*opened);
    // IF NOT EXISTS leaves an existing table as it is, so a change to these columns takes effect
    // only after the old table is dropped. DATETIME(3) keeps the milliseconds, and at allows NULL
    // because the zero time is stored that way.
    const std::string ddl = std::string("CREATE TABLE IF NOT EXISTS ") + kTable +
                            " (id BIGINT NOT NULL PRIMARY KEY, name VARCHAR(255) NOT NULL "
                            "DEFAULT '', score DOUBLE NOT NULL DEFAULT 0, at DATETIME(3) NULL, "
                            "secret VARCHAR(64) NOT NULL DEFAULT '', " +
                            db::QuoteIdentifier(kOddColumn) +
                            " VARCHAR(64) NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4";
    ASSERT_TRUE(db_->exec(ddl).ok());
    // The factor is 1 to 1000000, so base_ is a multiple of 1000 and two ranges are either
    // identical or disjoint: 42 gives ids 42000 to 42999. Tests must stay below base_ + 1000, or
    // cleanup misses their rows.
    base_ = static_cast<std::int64_t>(std::random_device{}() % 1000000 + 1) * 1000;
    ClearRange();
    // Drops the setup statements from the log, so tests can count entries from zero.
    log_.clear();
  }
  void TearDown() override {
    if (db_) ClearRange();
  }

  // Both ends of BETWEEN are included, which makes exactly 1000 ids. Tests also call this in the
  // middle to start over with an empty range.
  void ClearRange() {
    ASSERT_TRUE(db_->exec(std::string("DELETE FROM ") + kTable + " WHERE id BETWEEN ? AND ?",
                          {base_, base_ + 999})
                    .ok());
  }
  // Returns -1 when the query fails, which no expected count equals.
  std::int64_t CountRange() {
    auto rs =
        db_->query(std::string("SELECT COUNT(*) FROM ") + kTable + " WHERE id BETWEEN ? AND ?",
                   {base_, base_ + 999});
    EXPECT_TRUE(rs.ok());
    return rs.ok() ? std::stoll(*rs->rows.at(0).at(0)) : -1;
  }
  // Hands out a copy made under the lock, so a test can walk through it while further statements
  // are being logged.
  std::vector<db::StatementRecord> Log() {
    const std::lock_guard lock(logMu_);
    return log_;
  }

  std::unique_ptr<db::Database> db_;
  std::int64_t base_ = 0;
  std::mutex logMu_;
  std::vector<db::StatementRecord> log_;
};

TEST_F(DbTest, HostileStringsRoundTripExactly) {
  // The value with a zero byte needs its length of 8 spelled out, since a plain literal would end
  // at "nul". The lone question mark checks that a placeholder sign inside a value is not taken
  // for another parameter.
  const std::vector<std::string> values = {
      "it's",      "say \"hi\"", "back\\slash\\", std::string("nul\0byte", 8),
      "艺考'\\\"", "emoji 😀🎨",   "' OR '1'='1",   "line\r\nbreak\x1a",
      "?",
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto id = base_ + static_cast<std::int64_t>(i);
    ASSERT_TRUE(db_->exec(std::string("INSERT INTO ") + kTable + " (id, name) VALUES (?, ?)",
                          {id, values[i]})
                    .ok());
    // The value must also match as a bound condition, not just come back.
    auto rs = db_->query(std::string("SELECT name FROM ") + kTable + " WHERE id = ? AND name = ?",
                         {id, values[i]});
    ASSERT_TRUE(rs.ok()) << rs.error().message;
    ASSERT_EQ(rs->rows.size(), 1u) << i;
    EXPECT_EQ(rs->rows[0][0], values[i]) << i;
  }
}

TEST_F(DbTest, QuotedIdentifierWithBackquoteWorksAsColumnAndLabel) {
  // The backquote inside the name is doubled, giving `odd``col?`. The question mark in it must not
  // use up a bound value, otherwise the values below would land in the wrong places.
  const std::string col = db::QuoteIdentifier(kOddColumn);
  ASSERT_TRUE(db_->exec(std::string("INSERT INTO ") + kTable + " (id, " + col + ") VALUES (?, ?)",
                        {base_, "x"})
                  .ok());
  auto rs = db_->query(
      "SELECT " + col + " AS " + col + " FROM " + db::QuoteIdentifier(kTable) + " WHERE id = ?",
      {base_});
  ASSERT_TRUE(rs.ok()) << rs.error().message;
  // As a label the name comes back in its plain form, without the surrounding quotes and with a
  // single backquote.
  ASSERT_EQ(rs->columns, std::vector<std::string>{kOddColumn});
  EXPECT_EQ(rs->rows.at(0).at(0), "x");
}

TEST_F(DbTest, ListBoundToInExpandsToItsValues) {
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(db_->exec(std::string("INSERT INTO ") + kTable + " (id, name) VALUES (?, ?)",
                          {base_ + i, "n" + std::to_string(i)})
                    .ok());
  // The second case is an empty list: the statement must still be valid SQL and match no row,
  // instead of failing on an empty pair of parentheses.
  const struct {
    db::Value list;
    std::vector<std::string> names;
  } cases[] = {
      {std::vector<db::Value>{base_ + 1, base_ + 3, base_ + 4}, {"n1", "n3", "n4"}},
      {std::vector<db::Value>{}, {}},
  };
  for (const auto& c : cases) {
    auto rs = db_->query(std::string("SELECT name FROM ") + kTable + " WHERE id IN ? ORDER BY id",
                         {c.list});
    ASSERT_TRUE(rs.ok()) << rs.error().message;
    std::vector<std::string> names;
    for (const auto& row : rs->rows) names.push_back(*row[0]);
    EXPECT_EQ(names, c.names);
  }
  // Mixes single values with a list in one statement, so the list must expand without shifting its
  // neighbours. Of the three names only n0 and n2 exist, hence 2; the third has a quote that needs
  // escaping.
  auto byName = db_->query(
      std::string("SELECT COUNT(*) FROM ") + kTable + " WHERE id BETWEEN ? AND ? AND name IN ?",
      {base_, base_ + 999, std::vector<std::string>{"n0", "n2", "nope'"}});
  ASSERT_TRUE(byName.ok());
  EXPECT_EQ(byName->rows[0][0], "2");
}

TEST_F(DbTest, TransactionRollbackLeavesNothingAndCommitKeeps) {
  const std::string insert = std::string("INSERT INTO ") + kTable + " (id) VALUES (?)";
  {
    auto tx = db_->begin();
    ASSERT_TRUE(tx.ok()) << tx.error().message;
    ASSERT_TRUE(tx->exec(insert, {base_}).ok());
    tx->rollback();
    // After the rollback the object must refuse the statement. Running it on its own instead would
    // leave row base_ + 1 behind and spoil the count below.
    EXPECT_FALSE(tx->exec(insert, {base_ + 1}).ok())
        << "a finished transaction takes no statements";
  }
  EXPECT_EQ(CountRange(), 0);
  {
    auto tx = db_->begin();
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(tx->exec(insert, {base_}).ok());
  }  // dropped without commit
  // Leaving the scope without a commit has to undo the insert just as the explicit rollback did.
  EXPECT_EQ(CountRange(), 0);
  {
    auto tx = db_->begin();
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(tx->exec(insert, {base_ + 2}).ok());
    // Inside the transaction its own uncommitted row is visible, which shows that tx->query runs
    // on the same connection as tx->exec.
    auto seen = tx->query(std::string("SELECT id FROM ") + kTable + " WHERE id = ?", {base_ + 2});
    ASSERT_TRUE(seen.ok());
    EXPECT_EQ(seen->rows.size(), 1u);
    ASSERT_TRUE(tx->commit().ok());
    // The first commit ends the transaction, so a second one has nothing to commit and reports an
    // error.
    EXPECT_FALSE(tx->commit().ok());
  }
  EXPECT_EQ(CountRange(), 1);
}

TEST_F(DbTest, InsertBatchesSplitsStatementsAndFailsAsAWhole) {
  // 150 rows in batches of 100 need two statements, one with 100 rows and one with 50.
  std::vector<ProbeRow> rows(150);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].id = base_ + static_cast<std::int64_t>(i);
  ASSERT_TRUE(db::InsertBatches(*db_, kTable, rows, 100).ok());
  const auto log = Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const auto& r) { return r.sql.starts_with("INSERT INTO"); }),
            2);
  EXPECT_EQ(CountRange(), 150);
  EXPECT_EQ(rows[0].name, "无名") << "insert defaults are written back into the records";
  auto stored = db_->query(
      std::string("SELECT COUNT(*) FROM ") + kTable + " WHERE id BETWEEN ? AND ? AND name = '无名'",
      {base_, base_ + 999});
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->rows[0][0], "150");

  ClearRange();
  // Index 120 lies in the second batch and index 10 in the first, so the duplicate key appears
  // only after 100 rows have gone in. The count of 0 shows that those are undone too.
  rows[120].id = rows[10].id;  // the second batch collides with the first
  EXPECT_FALSE(db::InsertBatches(*db_, kTable, rows, 100).ok());
  EXPECT_EQ(CountRange(), 0);
}

TEST_F(DbTest, StatementLogWritesValuesInMasksSecretsAndReportsFailures) {
  // The name stays empty on purpose: its default has to appear in the logged text, while the
  // secret must not.
  ProbeRow row;
  row.id = base_;
  row.secret = "hash-5f4dcc3b";
  ASSERT_TRUE(db::Insert(*db_, kTable, row).ok());
  auto failed = db_->query("SELECT * FROM db_layer_probe_missing WHERE id = ?", {7});
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().message.starts_with("Error 1146 (42S02): ")) << failed.error().message;

  const auto log = Log();
  // SetUp emptied the log, so it holds just the insert and the failed select, in that order.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].rows, 1);
  EXPECT_TRUE(log[0].error.empty());
  EXPECT_NE(log[0].sql.find("'***'"), std::string::npos) << log[0].sql;
  EXPECT_EQ(log[0].sql.find("hash-5f4dcc3b"), std::string::npos) << log[0].sql;
  EXPECT_NE(log[0].sql.find("'无名'"), std::string::npos) << log[0].sql;
  // A failed statement is logged with -1 rows, which keeps it apart from one that succeeded and
  // touched 0 rows. Its error text is the same one the caller received.
  EXPECT_EQ(log[1].rows, -1);
  EXPECT_EQ(log[1].sql, "SELECT * FROM db_layer_probe_missing WHERE id = 7");
  EXPECT_EQ(log[1].error, failed.error().message);
}

TEST_F(DbTest, TimesAreShanghaiWallTimeAndZeroIsNull) {
  // 2025-06-01 01:30:00.123 UTC.
  const auto morning = record::Time::FromUnixMillis(1748741400123);
  std::vector<ProbeRow> rows(2);
  rows[0].id = base_;
  rows[0].at = morning;
  rows[1].id = base_ + 1;  // zero time
  ASSERT_TRUE(db::InsertBatches(*db_, kTable, rows, 10).ok());

  // The cast makes the server return its stored text, so no time conversion on the client side can
  // hide a wrong value: 01:30 UTC plus eight hours is 09:30, milliseconds kept.
  auto raw =
      db_->query(std::string("SELECT CAST(at AS CHAR) AS t, @@session.time_zone AS tz FROM ") +
                     kTable + " WHERE id IN ? ORDER BY id",
                 {db::Value(std::vector<db::Value>{base_, base_ + 1})});
  ASSERT_TRUE(raw.ok()) << raw.error().message;
  ASSERT_EQ(raw->rows.size(), 2u);
  EXPECT_EQ(raw->rows[0][0], "2025-06-01 09:30:00.123");
  EXPECT_EQ(raw->rows[0][1], "+08:00");
  EXPECT_EQ(raw->rows[1][0], std::nullopt) << "the zero time is stored as NULL";

  auto rs = db_->query(std::string("SELECT * FROM ") + kTable + " WHERE id IN ? ORDER BY id",
                       {db::Value(std::vector<db::Value>{base_, base_ + 1})});
  ASSERT_TRUE(rs.ok());
  // SELECT * also brings the oddly named column, which ProbeRow does not describe; reading must
  // succeed regardless.
  auto read = db::ReadRecords<ProbeRow>(*rs);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].at, morning);
  EXPECT_TRUE((*read)[1].at.isZero());

  // An all-zero date, which may not fit the table's own rules, is supplied as a literal and must
  // read as the zero time. The result has only two columns, so the other members of the record are
  // simply not filled.
  auto legacy = db_->query("SELECT '0000-00-00 00:00:00' AS at, 3 AS id");
  ASSERT_TRUE(legacy.ok());
  auto zero = db::ReadRecords<ProbeRow>(*legacy);
  ASSERT_TRUE(zero.ok()) << zero.error().message;
  EXPECT_TRUE(zero->at(0).at.isZero());
  EXPECT_EQ(zero->at(0).id, 3);
}

TEST(DbPool, OpenLimitMakesTheThirdUserWaitAndTimesOutAfterTheDeadline) {
  auto options = TestOptions();
  options.maxOpenConns = 2;
  options.maxIdleConns = 2;
  auto opened = db::Database::Open(options);
  ASSERT_TRUE(opened.ok()) << opened.error().message;
  auto& db = **opened;

  // Every slot starts as a failure, so a query that never ran would be reported as "not run". Each
  // thread writes only its own slot, which is why no lock is needed.
  std::vector<base::Result<db::ResultSet>> results(3, base::Fail("not run"));
  std::vector<std::thread> users;
  // SLEEP(0.2) keeps a connection busy long enough for the three queries to overlap. With two
  // connections the third has to wait for one to come free, well within the default waiting time.
  for (int i = 0; i < 3; ++i)
    users.emplace_back([&, i] { results[i] = db.query("SELECT CONNECTION_ID(), SLEEP(0.2)"); });
  for (auto& t : users) t.join();
  std::set<std::string> connections;
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok()) << r.error().message;
    connections.insert(*r->rows.at(0).at(0));
  }
  EXPECT_LE(connections.size(), 2u);
  EXPECT_LE(db.openConnections(), 2);

  // With both connections held, a third user gives up at the deadline; then it is served again.
  options.acquireTimeout = std::chrono::milliseconds(200);
  // A second pool is opened because the options, now with a 200 ms wait, are given to Open and the
  // first pool was created with the earlier ones.
  auto small = db::Database::Open(options);
  ASSERT_TRUE(small.ok());
  // An open transaction holds its connection until it ends, so these two use up the whole pool.
  auto tx1 = (*small)->begin();
  auto tx2 = (*small)->begin();
  ASSERT_TRUE(tx1.ok() && tx2.ok());
  auto waited = (*small)->query("SELECT 1");
  ASSERT_FALSE(waited.ok());
  EXPECT_EQ(waited.error().message, "数据库连接池等待超时");
  // The commit hands one connection back, and the next query can use it although the second
  // transaction is still open.
  ASSERT_TRUE(tx1->commit().ok());
  EXPECT_TRUE((*small)->query("SELECT 1").ok());
}

TEST(DbPool, IdleLimitDecidesWhatIsKept) {
  // With 0 the connection is closed once the query is done, with 1 it stays in the pool. Either
  // way nothing is in use afterwards, so the open and idle counts both equal the limit.
  for (const int maxIdle : {0, 1}) {
    auto options = TestOptions();
    options.maxIdleConns = maxIdle;
    auto opened = db::Database::Open(options);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    ASSERT_TRUE((*opened)->query("SELECT 1").ok());
    EXPECT_EQ((*opened)->openConnections(), maxIdle);
    EXPECT_EQ((*opened)->idleConnections(), maxIdle);
  }
}

TEST(DbPool, ConnectionDroppedByTheServerIsReplacedTransparently) {
  auto options = TestOptions();
  options.maxOpenConns = 1;
  options.maxIdleConns = 1;
  // With a single connection in the pool, the next query is bound to meet the one that was killed.
  // The KILL comes from a separate pool, so it does not run on its own target.
  auto opened = db::Database::Open(options);
  auto admin = db::Database::Open(TestOptions());
  ASSERT_TRUE(opened.ok() && admin.ok());
  auto before = (*opened)->query("SELECT CONNECTION_ID()");
  ASSERT_TRUE(before.ok());
  const std::string id = *before->rows[0][0];
  // What a server restart does to every pooled connection, done to one.
  ASSERT_TRUE((*admin)->exec("KILL CONNECTION " + id).ok());

  auto after = (*opened)->query("SELECT CONNECTION_ID()");
  ASSERT_TRUE(after.ok()) << after.error().message;
  // A different connection id proves that a new connection was made, and the caller saw no error
  // from the old one.
  EXPECT_NE(*after->rows[0][0], id);
}

TEST(DbOpen, FailsWithTheServersReason) {
  // Each case changes one option and gives only the start of the expected message, since the rest
  // depends on the user and host in use. The missing schema yields 1044 and not an unknown
  // database, as the test user has no rights on that name.
  const struct {
    const char* what;
    void (*change)(db::Options&);
    const char* errorStart;
  } cases[] = {
      {"wrong password", [](db::Options& o) { o.password += "-wrong"; },
       "Error 1045 (28000): Access denied for user"},
      {"missing schema", [](db::Options& o) { o.database = "db_layer_no_such_schema"; },
       "Error 1044 (42000): Access denied for user"},
      {"unreachable server", [](db::Options& o) { o.port = 1; }, "Can't connect to server on"},
  };
  for (const auto& c : cases) {
    // Fresh options for every case, so that one case's change does not carry over into the next.
    auto options = TestOptions();
    c.change(options);
    auto opened = db::Database::Open(options);
    ASSERT_FALSE(opened.ok()) << c.what;
    EXPECT_TRUE(opened.error().message.starts_with(c.errorStart))
        << c.what << ": " << opened.error().message;
  }
}

}  // namespace
