/*
 * Removes and reads the rows of the score-to-rank tables through the caller's executor. Neither
 * statement asks Available first, so a caller whose database may lack the table has to do so.
 */
#include "modules/admissions/score_rank_mapper.hpp"

#include <string>

#include "db/records.hpp"

namespace modules::admissions {

bool ScoreRankMapper::Available(const db::Executor& ex) {
  return ex.hasColumn(ZqScoreRank::TableName(), "cumulative");
}

base::Result<std::uint64_t> ScoreRankMapper::DeleteTable(db::Executor& ex,
                                                         const ScoreRankKey& key) const {
  // Deletes rows, not the database table: all five key columns must match, and the values are
  // bound in placeholder order.
  static const std::string sql = "DELETE FROM " + db::QuoteIdentifier(ZqScoreRank::TableName()) +
                                 " WHERE exam_province = ? AND year = ? AND category = ? AND "
                                 "major_type = ? AND score_kind = ?";
  return ex.exec(sql, {key.province, key.year, key.category, key.majorType, key.scoreKind});
}

base::Result<std::vector<ZqScoreRank>> ScoreRankMapper::ReadAll(db::Executor& ex) const {
  // Keeps each table's rows together with scores falling, the order ScoreRankSequence expects; id
  // settles equal scores.
  static const std::string sql = "SELECT * FROM " + db::QuoteIdentifier(ZqScoreRank::TableName()) +
                                 " ORDER BY exam_province, year, category, major_type, "
                                 "score_kind, score DESC, id";
  auto rows = ex.query(sql);
  if (!rows) return rows.error();
  return db::ReadRecords<ZqScoreRank>(*rows);
}

}  // namespace modules::admissions
