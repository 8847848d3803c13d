#pragma once
// Turns what the engine did for one candidate into the student's explanation: figures, minimums,
// steps in short Chinese lines and the reason for a 0 or unknown probability. No storage.
#include <string_view>

#include "modules/zq/dto/major_explanation.hpp"
#include "modules/zq/dto/school_major_dto.hpp"
#include "modules/zq/engine/probability_trace.hpp"
#include "modules/zq/engine/student_score.hpp"

namespace modules::zq::recommend {

// `major` as the pass left it; `trace` is null when the category has no probability model
// (the pass did not run).
dto::MajorExplanationDTO BuildExplanation(const engine::StudentScore& score, double chineseScore,
                                          const dto::SchoolMajorDTO& major,
                                          const engine::ProbabilityTrace* trace);

// The explanation of a recommended row whose plan is no longer among the candidates, with the
// reason stored for it (empty: known).
dto::MajorExplanationDTO PlanGoneExplanation(const dto::SchoolMajorDTO& storedPlan,
                                             double storedProbability,
                                             std::string_view probabilityReason);

}  // namespace modules::zq::recommend
