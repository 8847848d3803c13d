#pragma once
// A student's score submission and its validation. The request keys begin with a capital
// letter, unlike the rest of the interface.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "modules/admissions/zq_province_rule.hpp"
#include "record/description.hpp"
#include "record/json_value.hpp"

namespace modules::scores {

// The greatest score of each kind (the least is 0); the API description shows them too.
inline constexpr double kProfessionalMax = 300;
inline constexpr double kCulturalMax = 750;
inline constexpr double kLanguageMax = 150;
inline constexpr double kSubCategoryMax = 300;

// Sub-category name -> score, in the order the request body gives them, so that the same
// submission always reports the same validation message.
using ScoreMap = record::NumberMap;

// The score of `name` in `scores`, 0 when absent.
double ScoreOf(const ScoreMap& scores, std::string_view name);

struct SaveScoreRequest {
  std::string CognitioPolyclinic;
  std::vector<std::string> SubjectList;
  std::string ProfessionalCategory;
  std::vector<std::string> ProfessionalCategoryChildren;
  ScoreMap ProfessionalCategoryChildrenScore;
  double ProfessionalScore = 0;
  double CulturalScore = 0;
  double EnglishScore = 0;
  double ChineseScore = 0;
  std::string Province;
  std::string CreateBy;  // never read from the body: the endpoint sets the login user

  static const record::Description<SaveScoreRequest>& Describe();

  // First failing rule's message, or success. The tracks and electives follow the track
  // system of the score's province ("文理", "3+1+2" or "3+3"; any other text: "文理").
  // Empties ProfessionalCategoryChildren for a category without sub-categories (that change
  // stays, also when a later rule fails).
  base::Status Validate(std::string_view trackSystem = admissions::kTrackSystemOld);

 private:
  [[nodiscard]] base::Status validateProfessionalConsistency() const;
};

// Reads a request body: keys matched ignoring letter case, unknown keys ignored; required
// strings must be non-empty, lists and the score map present and not null, numbers present
// and not null (0 is a value).
base::Result<SaveScoreRequest> BindSaveScoreRequest(const record::JsonValue& body);

// 0 <= score <= max; NaN is invalid.
bool isValidScore(double score, double max);

// What Validate accepts under some track system, for the API description (the same lists it
// checks with): the tracks, the elective subjects, the sub-categories that take a score.
std::vector<std::string> AcceptedTracks();
std::vector<std::string> AcceptedSubjects();
std::vector<std::string> SubCategoryNames();

}  // namespace modules::scores
