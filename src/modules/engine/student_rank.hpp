#pragma once
// A student's own rank (位次) in the province's score-to-rank table of the admission year, and
// the scores that stood at that rank in the history years' tables (等位分). The rank is on the
// score the province ranks its students by: the composite where its rule makes one, else the
// cultural score. Without the admission year's table the rank is unknown (0).
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/engine/rank_table_reads.hpp"
#include "modules/engine/student_score.hpp"
#include "record/description.hpp"

namespace modules::engine {

// The score kind of the student's own rank: "composite" when the student has a composite score,
// else "cultural".
[[nodiscard]] std::string_view OwnRankKind(bool hasComposite);

// The table a score's own rank is read from in `year`: the score's exam province (the home
// province when it names none), its track and art category, the kind OwnRankKind names.
[[nodiscard]] RankTableKey OwnRankTableKey(std::string_view province, std::string track,
                                           std::string category, bool hasComposite,
                                           std::string year);
[[nodiscard]] RankTableKey OwnRankTableKey(const StudentScore& score, std::string year);

// The student's score on a kind: the composite, the cultural or the professional score.
[[nodiscard]] double ScoreOnKind(const StudentScore& score, std::string_view kind);

struct StudentRank {
  std::int64_t rank = 0;  // 0: the admission year has no table for the score
  // history year -> the score at that rank that year, newest year first; a year without a table
  // is left out, and there are none while the rank is unknown.
  record::NumberMap equivalentScores;
};

// Each takes the tables of the work it is part of (`tables`), so that a table another step
// of that work reads too is read once.
class StudentRankReader {
 public:
  // The rank of the score in the admission year's (season.control_line_year) table, with its
  // equivalent scores in the history years (season.history_years).
  [[nodiscard]] base::Result<StudentRank> Read(db::Executor& ex, const StudentScore& score,
                                               RankTableReads& tables) const;

  // The rank of the score in the admission year's table; 0 without that table.
  [[nodiscard]] base::Result<std::int64_t> RankOf(db::Executor& ex, const StudentScore& score,
                                                  RankTableReads& tables) const;

  // The scores at `rank` in the history years' tables of `key` (its year is each history year
  // in turn), rounded to two places; empty for the rank 0.
  [[nodiscard]] base::Result<record::NumberMap> EquivalentScores(db::Executor& ex, RankTableKey key,
                                                                 std::int64_t rank,
                                                                 RankTableReads& tables) const;
};

}  // namespace modules::engine
