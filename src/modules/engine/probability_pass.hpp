#pragma once
// The probability pass: this year's control lines and the rank tables, then each candidate's
// probability, its model and converted scores, filled in place.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/control_line_mapper.hpp"
#include "modules/engine/control_lines.hpp"
#include "modules/engine/pass_ranks.hpp"
#include "modules/engine/probability_trace.hpp"
#include "modules/engine/rank_table_reads.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "modules/engine/student_score.hpp"

namespace modules::engine {

class ProbabilityPass {
 public:
  // Reads the control lines and the rank tables on the caller's executor and fills the
  // candidates; performance and music students get nothing and read nothing. Fails when the
  // control lines or the rank tables cannot be read.
  [[nodiscard]] base::Status Run(db::Executor& ex, std::vector<engine::SchoolMajorDTO>& candidates,
                                 const StudentScore& score) const;
  // The same, the rank tables read through the work's own `tables` (see RankTableReads).
  [[nodiscard]] base::Status Run(db::Executor& ex, std::vector<engine::SchoolMajorDTO>& candidates,
                                 const StudentScore& score, RankTableReads& tables) const;

  // This year's control lines of the score's category and stream, keyed by batch.
  [[nodiscard]] base::Result<ControlLineMap> ReadControlLines(db::Executor& ex,
                                                              const StudentScore& score) const;

  // The rank tables the candidates need (none without zq_score_rank), with the province
  // default spread taken over `candidates`.
  [[nodiscard]] base::Result<PassRanks> ReadRanks(
      db::Executor& ex, const std::vector<engine::SchoolMajorDTO>& candidates,
      const StudentScore& score) const;
  [[nodiscard]] base::Result<PassRanks> ReadRanks(
      db::Executor& ex, const std::vector<engine::SchoolMajorDTO>& candidates,
      const StudentScore& score, RankTableReads& tables) const;

 private:
  ControlLineMapper controlLines_;
};

// Categories for which the pass computes nothing.
bool IsProbabilityExemptCategory(const std::string& professionalCategory);

// The per-major loop, free of storage: visits the candidates in order; a candidate the rules
// leave alone keeps its zeros. Without `ranks`, every candidate is judged by the line model.
void SetEnrollProbabilities(const ControlLineMap& controlLines,
                            std::vector<engine::SchoolMajorDTO>& candidates,
                            const StudentScore& score);
void SetEnrollProbabilities(const ControlLineMap& controlLines, const PassRanks& ranks,
                            std::vector<engine::SchoolMajorDTO>& candidates,
                            const StudentScore& score);

// The same rules for one candidate, filled in place, with the steps they took. `ranks` must be
// those of the whole pass for the province default spread to be the save's.
ProbabilityTrace ExplainEnrollProbability(const ControlLineMap& controlLines,
                                          engine::SchoolMajorDTO& major, const StudentScore& score);
ProbabilityTrace ExplainEnrollProbability(const ControlLineMap& controlLines,
                                          const PassRanks& ranks, engine::SchoolMajorDTO& major,
                                          const StudentScore& score);

}  // namespace modules::engine
