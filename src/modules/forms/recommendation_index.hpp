#pragma once
// The recommendations of one score found by the codes a student names them with: school and
// major code, plus the enrollment code when one pair has several plans.
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "modules/admissions/zq_calculation_major.hpp"

namespace modules::forms {

class RecommendationIndex {
 public:
  explicit RecommendationIndex(const std::vector<admissions::ZqCalculationMajor>& rows) {
    for (const auto& row : rows) {
      byCodes_.try_emplace({row.SchoolCode, row.MajorCode, row.EnrollmentCode}, &row);
      byPair_[{row.SchoolCode, row.MajorCode}].push_back(&row);
    }
  }

  // The recommendation with these codes; without an enrollment code the pair must name one
  // plan. nullptr when none (or several) match.
  [[nodiscard]] const admissions::ZqCalculationMajor* Find(
      const std::string& schoolCode, const std::string& majorCode,
      const std::string& enrollmentCode) const {
    if (!enrollmentCode.empty()) {
      const auto it = byCodes_.find({schoolCode, majorCode, enrollmentCode});
      return it == byCodes_.end() ? nullptr : it->second;
    }
    const auto it = byPair_.find({schoolCode, majorCode});
    return it == byPair_.end() || it->second.size() != 1 ? nullptr : it->second.front();
  }

 private:
  std::map<std::tuple<std::string, std::string, std::string>, const admissions::ZqCalculationMajor*>
      byCodes_;
  std::map<std::pair<std::string, std::string>, std::vector<const admissions::ZqCalculationMajor*>>
      byPair_;
};

}  // namespace modules::forms
