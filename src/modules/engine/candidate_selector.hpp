#pragma once
// Candidate selection: the majors a saved score is measured against, each with its history.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/candidate_mapper.hpp"
#include "modules/engine/history_mapper.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "modules/engine/student_score.hpp"

namespace modules::engine {

// The parts of the plan's subject requirement the student's subjects (and 首选 track) do not
// meet; empty when the student may apply. Requirements apply only with provinces on.
std::vector<std::string> MissingSubjectsOf(const StudentScore& score,
                                           const engine::SchoolMajorDTO& plan);

class CandidateSelector {
 public:
  // The candidates of the score's professional category and subject track, each with its
  // history by year: two queries in all, on the caller's executor. The sub-categories do not
  // narrow the candidates; a plan whose subject requirement the student does not meet is no
  // candidate.
  [[nodiscard]] base::Result<std::vector<engine::SchoolMajorDTO>> Select(
      db::Executor& ex, const StudentScore& score) const;
  // The candidates among them of one school's major, with their history matched the same way
  // (a major's history depends only on its own school code, name and batch).
  [[nodiscard]] base::Result<std::vector<engine::SchoolMajorDTO>> SelectMajor(
      db::Executor& ex, const StudentScore& score, const MajorKey& major) const;
  // Every plan of one school's major the score's selection reads, its subject requirement not
  // applied, without history: what eligibility and explain tell the student about.
  [[nodiscard]] base::Result<std::vector<engine::SchoolMajorDTO>> PlansOfMajor(
      db::Executor& ex, const StudentScore& score, const MajorKey& major) const;

 private:
  [[nodiscard]] base::Status WithHistory(db::Executor& ex, const StudentScore& score,
                                         std::vector<engine::SchoolMajorDTO>& candidates) const;

  CandidateMapper candidates_;
  HistoryMapper history_;
};

}  // namespace modules::engine
