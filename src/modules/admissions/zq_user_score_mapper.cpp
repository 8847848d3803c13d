/*
 * Runs the SQL behind a student's scores: finding, activating, retiring, listing and deleting
 * them. Methods that take an executor or transaction join the caller's unit of work, while the
 * others query through the mapper's own database. A save is expected to lock the owner first, then
 * retire the active score, then insert or activate another, so that one active score remains.
 * Errors from the database are passed up unchanged, and a missing row is an ordinary answer rather
 * than an error.
 */
#include "modules/admissions/zq_user_score_mapper.hpp"
#include "modules/admissions/record_states.hpp"

#include <charconv>
#include <string>
#include <vector>

#include "db/page_window.hpp"
#include "db/records.hpp"

namespace modules::admissions {

using admissions::ZqUserScore;

namespace {

// Bound as parameters in the queries below, so reads and updates agree on the stored text of a
// state.
const std::string kActive = StoredText(ScoreState::Active);
const std::string kRetired = StoredText(ScoreState::Retired);

// Keeps three outcomes apart: a failed query or failed read gives an error, no rows gives an empty
// optional, and otherwise the first record is moved out. Further rows are ignored, so the query's
// order decides which one wins.
base::Result<std::optional<ZqUserScore>> FirstOf(const base::Result<db::ResultSet>& rs) {
  if (!rs) return rs.error();
  auto list = db::ReadRecords<ZqUserScore>(*rs);
  if (!list) return list.error();
  if (list->empty()) return std::optional<ZqUserScore>{};
  return std::optional<ZqUserScore>{std::move(list->front())};
}

}  // namespace

// Takes a transaction rather than a plain executor because a FOR UPDATE lock lasts only until its
// transaction ends. The rows read are not looked at.
base::Status ZqUserScoreMapper::LockOwner(db::Transaction& tx, const std::string& userID) const {
  auto rs = tx.query("SELECT `id` FROM `sys_user` WHERE `id` = ? FOR UPDATE", {userID});
  if (!rs) return rs.error();
  return {};
}

// Has to run before a new score becomes active, since its condition matches whatever is active at
// that moment and would retire the new one as well.
base::Result<std::uint64_t> ZqUserScoreMapper::RetireActive(db::Executor& ex,
                                                            const std::string& userID) const {
  return ex.exec("UPDATE " + Table() + " SET `state` = ? WHERE create_by = ? AND state = ?",
                 {kRetired, userID, kActive});
}

base::Status ZqUserScoreMapper::CreateOn(db::Executor& ex, ZqUserScore& rec) const {
  return db::Insert(ex, ZqUserScore::TableName(), rec);
}

// The fixed order makes repeated calls choose the same row should more than one be active;
// ActiveIDOfUser uses the same condition and order, so the two agree.
base::Result<std::optional<ZqUserScore>> ZqUserScoreMapper::FindActiveByUser(
    const std::string& userID) const {
  return FirstOf(database().query(
      "SELECT * FROM " + Table() + " WHERE create_by = ? AND state = ? ORDER BY `id` LIMIT 1",
      {userID, kActive}));
}

base::Result<std::string> ZqUserScoreMapper::ActiveIDOfUser(const std::string& userID) const {
  auto rs = database().query(
      "SELECT `id` FROM " + Table() + " WHERE create_by = ? AND state = ? ORDER BY `id` LIMIT 1",
      {userID, kActive});
  if (!rs) return rs.error();
  // Both no row and a NULL id become the empty string, so callers have one value to test for
  // "none".
  if (rs->rows.empty() || !rs->rows.front().front()) return std::string();
  return *rs->rows.front().front();
}

base::Result<bool> ZqUserScoreMapper::IsStored(const std::string& id) const {
  // A plain read could answer from a snapshot without waiting; the shared lock makes the query
  // wait for a transaction that is still changing the row.
  auto rs =
      database().query("SELECT `id` FROM " + Table() + " WHERE `id` = ? LOCK IN SHARE MODE", {id});
  if (!rs) return rs.error();
  return !rs->rows.empty();
}

// Matching the owner as well as the id means that another user's score looks the same as one that
// does not exist.
base::Result<std::optional<ZqUserScore>> ZqUserScoreMapper::FindByIDOfUser(
    const std::string& id, const std::string& userID) const {
  return FirstOf(database().query(
      "SELECT * FROM " + Table() + " WHERE id = ? AND create_by = ? ORDER BY `id` LIMIT 1",
      {id, userID}));
}

base::Result<std::optional<ZqUserScore>> ZqUserScoreMapper::FindByIDOfUserOn(
    db::Executor& ex, const std::string& id, const std::string& userID) const {
  return FirstOf(
      ex.query("SELECT * FROM " + Table() + " WHERE id = ? AND create_by = ?", {id, userID}));
}

// Touches just this row and leaves other active scores alone. An id that matches nothing still
// returns success, because the number of changed rows is not checked.
base::Status ZqUserScoreMapper::ActivateOn(db::Executor& ex, const std::string& id) const {
  auto changed = ex.exec("UPDATE " + Table() + " SET `state` = ? WHERE `id` = ?", {kActive, id});
  if (!changed) return changed.error();
  return {};
}

// Removes the calculation rows first and stops on an error there, so the score row, which names
// their table, is still present. Both deletes become one step only if the caller's executor is a
// transaction.
base::Status ZqUserScoreMapper::DeleteWithRowsOn(db::Executor& ex, const ZqUserScore& rec) const {
  if (!rec.CalculationTableName.empty()) {
    // A table name cannot be bound as a parameter, so it is quoted as an identifier while the
    // score id is bound.
    auto rows = ex.exec(
        "DELETE FROM " + db::QuoteIdentifier(rec.CalculationTableName) + " WHERE score_id = ?",
        {rec.ID});
    if (!rows) return rows.error();
  }
  auto deleted = ex.exec("DELETE FROM " + Table() + " WHERE `id` = ?", {rec.ID});
  if (!deleted) return deleted.error();
  return {};
}

// Scores used by a form are filtered out before the offset applies, so they do not count towards
// `keep`. With keep = 3 and five unused retired scores, the newest three are skipped and the two
// oldest are returned. The id breaks ties between equal create times, which keeps the cut stable.
base::Result<std::vector<ZqUserScore>> ZqUserScoreMapper::UnusedRetiredBeyond(
    db::Executor& ex, const std::string& userID, std::int64_t keep) const {
  // MariaDB takes an OFFSET only after a LIMIT: the largest one stands for "all the rest".
  auto rs = ex.query("SELECT s.* FROM " + Table() +
                         " s WHERE s.create_by = ? AND s.state <> ? AND NOT EXISTS (SELECT 1 FROM"
                         " zq_volunteer v WHERE v.score_id = s.id AND v.create_by = s.create_by)"
                         " ORDER BY s.create_time DESC, s.`id` DESC"
                         " LIMIT 18446744073709551615 OFFSET ?",
                     {userID, kActive, keep});
  if (!rs) return rs.error();
  return db::ReadRecords<ZqUserScore>(*rs);
}

// Tests the same score and owner pair as the NOT EXISTS in UnusedRetiredBeyond; change the two
// together.
base::Result<bool> ZqUserScoreMapper::UsedByAForm(db::Executor& ex, const std::string& id,
                                                  const std::string& userID) const {
  auto rs = ex.query("SELECT 1 FROM zq_volunteer WHERE score_id = ? AND create_by = ? LIMIT 1",
                     {id, userID});
  if (!rs) return rs.error();
  return !rs->rows.empty();
}

base::Result<std::int64_t> ZqUserScoreMapper::CountByUser(const std::string& userID) const {
  auto rs = database().query("SELECT COUNT(*) FROM " + Table() + " WHERE create_by = ?", {userID});
  if (!rs) return rs.error();
  // Stays 0 when there is no cell or when its text does not parse, since from_chars leaves the
  // value untouched on a parse failure.
  std::int64_t total = 0;
  if (!rs->rows.empty() && rs->rows.front().front()) {
    const auto& cell = *rs->rows.front().front();
    std::from_chars(cell.data(), cell.data() + cell.size(), total);
  }
  return total;
}

base::Result<std::vector<ZqUserScore>> ZqUserScoreMapper::ListByUser(const std::string& userID,
                                                                     long long page,
                                                                     long long size) const {
  std::string sql = "SELECT * FROM " + Table() + " WHERE create_by = ? ORDER BY create_time desc";
  db::Args args{userID};
  // Extends the SQL and its arguments together, after the user id, so that placeholders and values
  // stay in the same order.
  db::AppendPageWindow(sql, args, page, size);
  auto rs = database().query(sql, args);
  if (!rs) return rs.error();
  return db::ReadRecords<ZqUserScore>(*rs);
}

}  // namespace modules::admissions
