#pragma once
// One computed row per stored score and candidate major; the recommendations read them by score id.
// Rows may live in another table of the same shape (the score keeps its table name). The plan's
// school name and four score limits are not stored (the limits as OtherScoreLimitation's text).
#include <string>
#include <string_view>

#include "modules/admissions/major_plan.hpp"
#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqCalculationMajor : MajorPlan {
  std::string ID;
  std::string ScoreID;
  double StudentOldConvertedScore = 0;
  double StudentConvertedScore = 0;
  double EnrollProbability = 0;
  record::Time CreateTime;
  std::string OtherScoreLimitation;
  double PrivateStudentConvertedScore = 0;
  // Why the probability is not an assessment (engine/probability_reason.hpp); empty when it is.
  // An optional column: a table made before it keeps working without it.
  std::string ProbabilityReason;
  // The model the probability came from: "line" | "rank" (engine/probability_model.hpp);
  // empty when it is no assessment. Newer, optional column.
  std::string ProbabilityModel;

  static constexpr std::string_view TableName() { return "zq_calculation_major_2025_2"; }
  // The season's table (season.calculation_table), where new rows go and the resource reads.
  static std::string CurrentTableName();
  static const record::Description<ZqCalculationMajor>& Describe();
};

}  // namespace modules::admissions
