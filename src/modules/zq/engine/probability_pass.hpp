#pragma once
// The probability pass: this year's control lines, then each candidate's probability and
// converted scores, filled in place.
#include <string>
#include <vector>

#include "db/database.hpp"
#include "modules/zq/dto/school_major_dto.hpp"
#include "modules/zq/engine/control_line_mapper.hpp"
#include "modules/zq/engine/control_lines.hpp"
#include "modules/zq/engine/student_score.hpp"

namespace modules::zq::engine {

class ProbabilityPass {
 public:
  // Reads the control lines on the caller's executor and fills the candidates; performance and
  // music students get nothing and read nothing. A failed control-line read is logged and
  // leaves the candidates as they are.
  void Run(db::Executor& ex, std::vector<dto::SchoolMajorDTO>& candidates,
           const StudentScore& score) const;

 private:
  ControlLineMapper controlLines_;
};

// Categories for which the pass computes nothing.
bool IsProbabilityExemptCategory(const std::string& professionalCategory);

// The per-major loop, free of storage: visits the candidates in order; a candidate the rules
// leave alone keeps its zeros.
void SetEnrollProbabilities(const ControlLineMap& controlLines,
                            std::vector<dto::SchoolMajorDTO>& candidates,
                            const StudentScore& score);

}  // namespace modules::zq::engine
