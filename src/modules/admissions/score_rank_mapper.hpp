#pragma once
// The SQL of loading and exporting score-to-rank tables (zq_score_rank) whole. The table is newer
// data a database may lack: callers ask Available first, and no statement names it otherwise.
#include <cstdint>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/score_rank_check.hpp"
#include "modules/admissions/zq_score_rank.hpp"

namespace modules::admissions {

class ScoreRankMapper {
 public:
  [[nodiscard]] static bool Available(const db::Executor& ex);

  // Deletes the rows of one table; returns how many.
  [[nodiscard]] base::Result<std::uint64_t> DeleteTable(db::Executor& ex,
                                                        const ScoreRankKey& key) const;

  // Every row, table by table with the highest score first: the order an import checks.
  [[nodiscard]] base::Result<std::vector<ZqScoreRank>> ReadAll(db::Executor& ex) const;
};

}  // namespace modules::admissions
