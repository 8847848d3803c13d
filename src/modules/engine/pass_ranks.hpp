#pragma once
// The rank tables one probability pass reads, and what the rank model takes of them for one
// candidate. A candidate is judged by the rank model when its kind's table of this season
// exists (it places the student) and at least one history year the line model would count has a
// table (it places that year's admission line); every other candidate keeps the line model.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/rank_table.hpp"
#include "modules/engine/rank_table_mapper.hpp"
#include "modules/engine/rank_table_reads.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "modules/engine/student_score.hpp"

namespace modules::engine {

// The tables of one score kind.
struct KindRanks {
  RankTable season{{}};                      // this season's table (never empty once loaded)
  double studentScore = 0;                   // the student's score of the kind
  std::int64_t studentRank = 0;              // its rank in `season`
  std::map<std::string, RankTable> history;  // by year; a year without a table is absent
};

struct PassRanks {
  std::string province;                                 // the exam province the tables are of
  std::string seasonYear;                               // config::ControlLineYear()
  std::map<std::string, KindRanks, std::less<>> kinds;  // the kinds whose season table exists
  // The spread of a major with one year of line ranks: the median spread of the pass's majors
  // that have two or more (0 when none has; SpreadOf's floor then holds).
  double provinceDefaultSigma = 0;

  // The tables of a kind; null for a kind without tables and for no kind (empty).
  [[nodiscard]] const KindRanks* Find(std::string_view kind) const;
};

// One counted history year with a table: its admission line and the rank it stood at.
struct RankLine {
  std::string_view year;  // the major's history key
  double admissionLine = 0;
  std::int64_t rank = 0;
};

// What the rank model reads of one candidate. It views the candidate's history years and the
// pass's tables, so it is valid as long as both are; a pass refills one for every candidate, so
// that its lists are allocated once per pass, not per candidate.
struct RankInputs {
  std::string_view kind;
  const KindRanks* tables = nullptr;
  std::vector<RankLine> lines;                      // in year order, never empty once filled
  std::vector<double> lineRanks;                    // the ranks of `lines`, in their order
  std::vector<std::string_view> yearsWithoutTable;  // counted years skipped for want of a table
};

// What the rank model reads for `major` under the expression used (OperatorUsed), into `inputs`
// (cleared first, its buffers kept): the history years that count as they do for the line model
// (the same expression, an admission line above 0) and have a table. `kind` is the plan's
// (RankKindOf) and `tables` the pass's tables of it (PassRanks::Find; null when there are none),
// both worked out once per expression by a pass. False: the major keeps the line model.
bool FillRankInputs(std::string_view kind, const KindRanks* tables,
                    const engine::SchoolMajorDTO& major, std::string_view operatorUsed,
                    RankInputs& inputs);

// The province-wide default spread over the line ranks of every candidate that would be judged
// by the rank model, whatever the student's own scores (a spread is the majors', not the
// student's).
double ProvinceDefaultSigmaOf(const PassRanks& ranks,
                              const std::vector<engine::SchoolMajorDTO>& candidates,
                              const StudentScore& score);

// Reads the tables the candidates need on `ex`: for each kind a candidate ranks by, this
// season's table of the score's province, track and art category, and when it exists each
// history year's; then the province default over the candidates. Nothing is read without
// zq_score_rank.
base::Result<PassRanks> LoadPassRanks(db::Executor& ex, RankTableReads& tables,
                                      const std::vector<engine::SchoolMajorDTO>& candidates,
                                      const StudentScore& score);

}  // namespace modules::engine
