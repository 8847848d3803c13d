#pragma once
// A plan's subject requirement (选科要求) against the subjects a student took. A requirement is
// "不限" (or empty), one subject ("物理"), subjects all required ("物理+化学") or alternatives of
// which one is enough ("化学或生物"); a part of "+" may itself hold alternatives.
#include <string>
#include <string_view>
#include <vector>

namespace modules::engine {

// The subjects a student holds for requirements: the 首选 subject of a 3+1+2 track (物理类 →
// 物理, 历史类 → 历史) and the chosen ones, with 思想政治 written 政治.
std::vector<std::string> SubjectsHeld(std::string_view track,
                                      const std::vector<std::string>& chosen);

// The parts of the requirement the subjects do not meet, as the requirement writes them
// ("化学", "化学或生物"); empty when the student is eligible.
std::vector<std::string> MissingSubjects(std::string_view requirement,
                                         const std::vector<std::string>& held);

}  // namespace modules::engine
