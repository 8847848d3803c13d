#pragma once
// The view of one stored score record, as the score endpoints return it.
#include <string>
#include <utility>
#include <vector>

namespace modules::user::vo {

struct UserScoreVO {
  std::string ID;
  std::string Type;
  std::string EducationalLevel;
  std::string CognitioPolyclinic;
  std::vector<std::string> SubjectList;
  std::string ProfessionalCategory;
  std::vector<std::string> ProfessionalCategoryChildren;
  // Sub-category name -> score, in the fixed order of the sub-category columns.
  std::vector<std::pair<std::string, double>> ProfessionalCategoryChildrenScore;
  double ProfessionalScore = 0;
  double CulturalScore = 0;
  double EnglishScore = 0;
  double ChineseScore = 0;
  std::string Province;
  std::string State;
  std::string CalculationTableName;
};

// Appends the view as a JSON object, keys in declaration order.
void WriteJson(std::string& out, const UserScoreVO& vo);
std::string ToJson(const UserScoreVO& vo);
std::string ToJson(const std::vector<UserScoreVO>& list);

// Swagger schema of the view (model "vo.UserScoreVO").
std::string UserScoreVOSchema();

}  // namespace modules::user::vo
