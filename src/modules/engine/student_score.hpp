#pragma once
// The part of a saved score the engine reads: the category and stream choose the candidates and
// the control lines, the marks feed the rules. Kept apart from the score views of the modules
// that call the engine.
#include <string>

namespace modules::engine {

struct StudentScore {
  std::string ProfessionalCategory;
  std::string CognitioPolyclinic;
  double CulturalScore = 0;
  double ProfessionalScore = 0;
  double EnglishScore = 0;
};

}  // namespace modules::engine
