#pragma once
// The per-major loop of the probability pass, free of storage: given the year's control lines
// it fills each candidate's probability and converted scores in place.
#include <vector>

#include "modules/user/vo/user_score_vo.hpp"
#include "modules/zq/dto/school_major_dto.hpp"
#include "modules/zq/engine/control_lines.hpp"

namespace modules::zq::service {

// Categories for which the pass computes nothing.
bool IsProbabilityExemptCategory(const std::string& professionalCategory);

// Visits the candidates in order; a candidate the rules leave alone keeps its zeros.
void SetEnrollProbabilities(const ControlLineMap& controlLines,
                            std::vector<dto::SchoolMajorDTO>& candidates,
                            const user::vo::UserScoreVO& score);

}  // namespace modules::zq::service
