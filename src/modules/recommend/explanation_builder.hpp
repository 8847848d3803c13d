#pragma once
// Turns what the engine did for one candidate into the student's explanation: figures, minimums,
// steps in short Chinese lines and the reason for a 0 or unknown probability. No storage.
#include <string>
#include <string_view>
#include <vector>

#include "modules/engine/probability_trace.hpp"
#include "modules/engine/school_major_dto.hpp"
#include "modules/engine/student_score.hpp"
#include "modules/recommend/major_explanation.hpp"

namespace modules::recommend {

// `major` as the pass left it; `trace` is null when the category has no probability model
// (the pass did not run).
recommend::MajorExplanationDTO BuildExplanation(const engine::StudentScore& score,
                                                double chineseScore,
                                                const engine::SchoolMajorDTO& major,
                                                const engine::ProbabilityTrace* trace);

// The explanation of a plan that is no candidate because the student's subjects do not meet
// its subject requirement: no probability, the parts missing.
recommend::MajorExplanationDTO SubjectNotMetExplanation(
    const engine::SchoolMajorDTO& plan, const std::vector<std::string>& missingSubjects);

// The explanation of a recommended row whose plan is no longer among the candidates, with the
// reason stored for it (empty: known) and the model.
recommend::MajorExplanationDTO PlanGoneExplanation(const engine::SchoolMajorDTO& storedPlan,
                                                   double storedProbability,
                                                   std::string_view probabilityReason,
                                                   std::string_view probabilityModel = {});

}  // namespace modules::recommend
