#include "modules/engine/rank_table.hpp"

#include <algorithm>

namespace modules::engine {

RankTable::RankTable(std::vector<RankRow> rows) : rows_(std::move(rows)) {
  std::sort(rows_.begin(), rows_.end(),
            [](const RankRow& a, const RankRow& b) { return a.score > b.score; });
}

std::int64_t RankTable::cohort() const {
  return rows_.empty() ? 0 : rows_.back().cumulative;
}

std::int64_t RankTable::RankOf(double score) const {
  if (rows_.empty() || score > rows_.front().score) return 1;
  // The first row (from the top) whose score is at or below `score`: rows are sorted highest
  // first, so that is a partition point, found by bisection (a table has a row per point and
  // the pass looks ranks up for every candidate).
  const auto at = std::partition_point(rows_.begin(), rows_.end(),
                                       [score](const RankRow& r) { return !(r.score <= score); });
  if (at != rows_.end() && at->score == score) return at->cumulative;
  // Between two rows, or below the bottom: behind everyone of the row above.
  return std::prev(at)->cumulative + 1;
}

std::optional<double> RankTable::ScoreAtRank(double rank) const {
  if (rows_.empty()) return std::nullopt;
  if (rank <= static_cast<double>(rows_.front().cumulative)) return rows_.front().score;
  for (std::size_t i = 1; i < rows_.size(); ++i) {
    const RankRow& above = rows_[i - 1];
    const RankRow& below = rows_[i];
    if (rank > static_cast<double>(below.cumulative)) continue;
    const double span = static_cast<double>(below.cumulative - above.cumulative);
    const double share = span > 0 ? (rank - static_cast<double>(above.cumulative)) / span : 0;
    return above.score + (below.score - above.score) * share;
  }
  return rows_.back().score;
}

}  // namespace modules::engine
