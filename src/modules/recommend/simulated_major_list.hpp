#pragma once
// The what-if's answer: the list a score would get, with the rank the score would have in its
// province's table of the admission year and the scores of that rank in the history years.
#include <cstdint>

#include "modules/recommend/user_major_dto.hpp"
#include "record/description.hpp"

namespace modules::recommend {

struct SimulatedMajorList : UserMajorList {
  std::int64_t Ranking = 0;            // 0: no table of the admission year for the score
  record::NumberMap EquivalentScores;  // history year -> score at that rank (等位分)

  static const record::Description<SimulatedMajorList>& Describe();
};

}  // namespace modules::recommend
