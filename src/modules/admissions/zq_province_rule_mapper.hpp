#pragma once
// SQL of the administrators' resource over the province rules: the generic statements, and the
// look-up that keeps one rule per province, year and category. Callers ask
// ProvinceRuleMapper::Available first: without the table no statement may run.
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "modules/admissions/generic_mapper.hpp"
#include "modules/admissions/zq_province_rule.hpp"

namespace modules::admissions {

class ZqProvinceRuleMapper : public GenericMapper<admissions::ZqProvinceRule> {
 public:
  using GenericMapper::GenericMapper;

  // Whether the database this mapper works on has the table.
  [[nodiscard]] bool TableAvailable() const;

  // The rule with this id; nullopt when there is none.
  [[nodiscard]] base::Result<std::optional<admissions::ZqProvinceRule>> FindOne(
      const std::string& id) const;

  // The ids of the rules with the rule's province, year and category (compared as the table's
  // collation compares them), `exceptID` left out.
  [[nodiscard]] base::Result<std::vector<std::string>> IDsWithKeyOf(
      const admissions::ZqProvinceRule& rule, const std::string& exceptID) const;
};

}  // namespace modules::admissions
