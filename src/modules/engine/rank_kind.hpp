#pragma once
// Which score a plan ranks its applicants by, and so which rank table (一分一段表) places the
// student and its past admission lines: the composite for a plan ranked by the province's
// composite score, the cultural or the professional score for an expression that weighs that
// score alone. Any other expression mixes the two scores, which no province's table ranks: such
// a plan keeps the line model.
#include <string_view>

#include "modules/engine/student_score.hpp"

namespace modules::engine {

// The kind (admissions::kScoreKind…) of a plan whose expression used is `operatorUsed` (after
// OperatorUsed); empty when no table ranks it. `studentHasComposite`: the student has the
// province's composite, by which a plan without an expression is ranked.
std::string_view RankKindOf(std::string_view operatorUsed, bool studentHasComposite);

// The student's score of a kind: the composite, the cultural or the professional score.
double ScoreOfKind(const StudentScore& score, std::string_view kind);

// The words a kind is shown with: 综合分, 文化成绩, 专业成绩.
std::string_view KindText(std::string_view kind);

}  // namespace modules::engine
