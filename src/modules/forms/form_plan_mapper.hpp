#pragma once
// What a form needs to know of the plans behind its entries: the 院校专业组 a plan belongs to and
// the subjects it requires. Both are newer, optional plan columns; a database without them
// answers empty facts and no statement names them.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace modules::forms {

// A plan as the calculation rows and the entries name it.
using PlanKey = std::tuple<std::string, std::string, std::string>;  // school, major, enrollment

struct PlanFacts {
  std::string GroupCode;           // empty: the plan names no group
  std::string SubjectRequirement;  // empty: 不限
};

// The plans a score's entries come from: its exam province (already resolved: never empty when
// provinces are on), art category and track, as the engine chose the candidates.
struct PlanScope {
  std::string Province;
  std::string MajorType;
  std::string Category;
};

class FormPlanMapper {
 public:
  // Whether the plans carry group codes (the schema catalog says so).
  [[nodiscard]] static bool HasGroupCodes(const db::Executor& ex);

  // The facts of the scope's plans of these schools, by plan. Empty without the columns or
  // without schools. When one plan key names several plans the first by id answers.
  [[nodiscard]] base::Result<std::map<PlanKey, PlanFacts>> FactsOf(
      db::Executor& ex, const PlanScope& scope, const std::vector<std::string>& schoolCodes) const;
};

}  // namespace modules::forms
