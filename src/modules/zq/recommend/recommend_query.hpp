#pragma once
// What the student's recommended-major list asks for: one page of a score's calculation rows,
// optionally narrowed by a keyword, a batch and a probability band.
#include <string>

namespace modules::zq::recommend {

struct RecommendQuery {
  int Page = 0;
  int Size = 0;
  std::string Keyword;
  std::string Batch;
  std::string Probability;
  // The score whose rows are listed, its professional category and its calculation table.
  std::string ScoreID;
  std::string ProfessionalCategory;
  std::string CalculationTableName;
};

}  // namespace modules::zq::recommend
