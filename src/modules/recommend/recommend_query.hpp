#pragma once
// What the student's recommended-major list asks for: one page of a score's calculation rows,
// optionally narrowed by a keyword, a batch, a probability band and the school's and major's
// facts, in one of three orders.
#include <optional>
#include <string>
#include <vector>

namespace modules::recommend {

enum class SortKey { Probability, PlanNum, SchoolCode };

struct RecommendQuery {
  int Page = 0;
  int Size = 0;
  std::string Keyword;
  std::string Batch;
  std::string Probability;
  // Each list means "any of"; empty: no narrowing.
  std::vector<std::string> Provinces;
  std::vector<std::string> SchoolNatures;
  std::vector<std::string> InstitutionTypes;
  std::vector<std::string> MajorTypeChildren;
  SortKey Sort = SortKey::Probability;
  std::optional<bool> Ascending;  // absent: the key's own default
  bool AllRows = false;           // every matching row, no page window (the export)
  // The score whose rows are listed, its professional category and its calculation table.
  std::string ScoreID;
  std::string ProfessionalCategory;
  std::string CalculationTableName;
  // The score's exam province (its Province): the history shown and the notice of an empty list
  // are of that province's rows (engine/exam_province.hpp).
  std::string ExamProvince;
  // When set (a user id), the page lists rows only while ScoreID is that user's active score:
  // a score read from the cache unchecked is proved current by a page that is not empty.
  std::string ActiveScoreOf;

  // Whether the statements need the school of each row (a school fact narrows them).
  [[nodiscard]] bool NarrowsBySchool() const {
    return !Provinces.empty() || !SchoolNatures.empty() || !InstitutionTypes.empty();
  }
  [[nodiscard]] bool IsAscending() const { return Ascending.value_or(Sort == SortKey::SchoolCode); }
};

}  // namespace modules::recommend
