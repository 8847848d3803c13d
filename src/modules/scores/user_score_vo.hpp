#pragma once
// The view of one stored score record, as the score endpoints return it.
#include <cstdint>
#include <string>
#include <vector>

#include "record/codec.hpp"
#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::scores {

struct UserScoreVO {
  std::string ID;
  std::string Type;
  std::string EducationalLevel;
  std::string CognitioPolyclinic;
  std::vector<std::string> SubjectList;
  std::string ProfessionalCategory;
  std::vector<std::string> ProfessionalCategoryChildren;
  // Sub-category name -> score, in the fixed order of the sub-category columns.
  record::NumberMap ProfessionalCategoryChildrenScore;
  double ProfessionalScore = 0;
  double CulturalScore = 0;
  double EnglishScore = 0;
  double ChineseScore = 0;
  std::string Province;
  std::string State;
  std::string CalculationTableName;
  double CompositeScore = 0;  // the province's 综合分 of the score's category; 0: no rule
  // The rank (位次) in the province's score-to-rank table of the admission year, stored with the
  // score; 0 when that table was missing.
  std::int64_t Ranking = 0;
  // History year -> the score that stood at that rank that year (等位分), newest first; the
  // years without a table are left out. Read from the tables when a score is answered.
  record::NumberMap EquivalentScores;
  record::Time CreateTime;  // when the score was saved: the history shows it

  static const record::Description<UserScoreVO>& Describe();
};

// The view is written by the generic record writer.
using record::ToJson;
using record::WriteJson;

}  // namespace modules::scores
