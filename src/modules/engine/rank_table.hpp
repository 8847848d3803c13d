#pragma once
// A score-to-rank table (一分一段表) in memory: scores strictly descending, each with the students
// at or above it. A rank is the number of students at or above a score, so students on one score
// share the last place of their group.
#include <cstdint>
#include <optional>
#include <vector>

namespace modules::engine {

struct RankRow {
  double score = 0;
  std::int64_t count = 0;       // students with this score
  std::int64_t cumulative = 0;  // students with this score or more
};

class RankTable {
 public:
  // `rows` in any order; they are kept sorted by score, highest first. Empty: no table.
  explicit RankTable(std::vector<RankRow> rows);

  [[nodiscard]] bool empty() const { return rows_.empty(); }
  [[nodiscard]] const std::vector<RankRow>& rows() const { return rows_; }
  // Students the table counts (the last row's cumulative).
  [[nodiscard]] std::int64_t cohort() const;

  // The rank of `score`: the cumulative of that score when the table lists it; otherwise one
  // behind everyone above it (the cumulative of the next higher listed score, plus one). Above
  // the top score: 1; below the bottom: the cohort plus one. Never rises as the score rises.
  [[nodiscard]] std::int64_t RankOf(double score) const;

  // The score that stood at `rank` (等位分): interpolated linearly in the cumulative between the
  // rows around it; a rank ahead of the top row gives the top score, one past the bottom the
  // bottom score. nullopt for an empty table.
  [[nodiscard]] std::optional<double> ScoreAtRank(double rank) const;

 private:
  std::vector<RankRow> rows_;
};

}  // namespace modules::engine
