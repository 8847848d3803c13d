#pragma once
// The part of a saved score the engine reads: the category and stream choose the candidates and
// the control lines, the marks feed the rules. Kept apart from the score views of the modules
// that call the engine.
#include <optional>
#include <string>
#include <vector>

#include "modules/engine/composite_score.hpp"

namespace modules::engine {

struct StudentScore {
  std::string ProfessionalCategory;
  std::string CognitioPolyclinic;
  double CulturalScore = 0;
  double ProfessionalScore = 0;
  double EnglishScore = 0;
  // The exam province: with provinces on (season.home_province), it chooses the plans, history
  // and control lines read. Empty: the home province.
  std::string Province{};
  // The elective subjects (再选/选考), checked against a plan's subject requirement.
  std::vector<std::string> Subjects{};
  // The province's composite score (综合分) of this category; 0 when the province has no rule.
  double CompositeScore = 0;
  // The formula CompositeScore was made by: with it, a plan that names no expression ranks the
  // student by the composite (the control line made by the same formula); without it such a
  // plan keeps its fixed probability.
  std::optional<CompositeFormula> Composite{};
};

// Gives the score the province's formula (or none) and the composite it makes of its marks.
inline void SetComposite(StudentScore& score, const std::optional<CompositeFormula>& formula) {
  score.Composite = formula;
  score.CompositeScore =
      formula ? CompositeOf(*formula, score.CulturalScore, score.ProfessionalScore) : 0;
}

}  // namespace modules::engine
