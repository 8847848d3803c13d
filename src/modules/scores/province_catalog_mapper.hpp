#pragma once
// What the admissions data hold per exam province: the art categories of the plans and the years
// of the history and control lines. Only tables whose rows are told apart by province
// (engine/exam_province.hpp) are read.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"

namespace modules::scores {

// One distinct (exam_province, value) of a table; Province is the home province where the row
// names none.
struct ProvinceFact {
  std::string Province;
  std::string Value;
};

class ProvinceCatalogMapper {
 public:
  // The distinct art categories (major_type) of the plans of each province.
  [[nodiscard]] base::Result<std::vector<ProvinceFact>> PlanCategories(db::Executor& ex) const;
  // The distinct years of each province's history rows and control lines.
  [[nodiscard]] base::Result<std::vector<ProvinceFact>> DataYears(db::Executor& ex) const;
};

}  // namespace modules::scores
