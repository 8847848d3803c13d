/*
 * Finds one score-to-rank table by its key: a column probe, one bound query, then a copy of the
 * records into rank rows. Without the probed column the result is an empty table, not an error;
 * failed queries and record reads are passed on as errors.
 */
#include "modules/engine/rank_table_mapper.hpp"

#include "db/records.hpp"
#include "modules/admissions/zq_score_rank.hpp"

namespace modules::engine {

using admissions::ZqScoreRank;

bool RankTableMapper::Available(const db::Executor& ex) {
  return ex.hasColumn(ZqScoreRank::TableName(), "cumulative");
}

base::Result<RankTable> RankTableMapper::Load(db::Executor& ex, const RankTableKey& key) const {
  if (!Available(ex)) return RankTable({});
  static const std::string sql =
      "SELECT score, count, cumulative FROM " + db::QuoteIdentifier(ZqScoreRank::TableName()) +
      " WHERE exam_province = ? AND year = ? AND category = ? AND major_type = ? AND "
      "score_kind = ? ORDER BY score DESC";
  // Values are bound by position, so their order must match the placeholders in the statement.
  auto rs = ex.query(sql, {key.province, key.year, key.category, key.majorType, key.scoreKind});
  if (!rs) return rs.error();
  auto rows = db::ReadRecords<ZqScoreRank>(*rs);
  if (!rows) return rows.error();
  std::vector<RankRow> out;
  out.reserve(rows->size());
  for (const auto& r : *rows) out.push_back({r.Score, r.Count, r.Cumulative});
  return RankTable(std::move(out));
}

}  // namespace modules::engine
