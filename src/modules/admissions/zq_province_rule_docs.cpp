// What the API model of the province rules says beyond the record's description: the values
// the text members take (as CheckProvinceRule accepts them), the rounding's bounds, an example.
#include <string>
#include <vector>

#include "docs/models.hpp"
#include "modules/admissions/province_rule_check.hpp"
#include "modules/admissions/resource_table.hpp"

namespace modules::admissions {

namespace {

template <typename Values>
std::vector<std::string> Texts(const Values& values, bool emptyAllowed) {
  std::vector<std::string> out(values.begin(), values.end());
  if (emptyAllowed) out.emplace_back();
  return out;
}

constexpr const char* kExample =
    // A province the demo data holds no rule of, so that a create takes it as it stands.
    R"({"id":"rule-zj-2026-art","province":"浙江","year":"2026","majorType":"美术与设计类",)"
    R"("trackSystem":"3+3","cultureWeight":0.5,"professionalWeight":0.5,"cultureFull":750,)"
    R"("professionalFull":300,"scaleTo":750,"roundDigits":2,"tieBreak":"文化,专业,语文,外语",)"
    R"("formUnit":"院校专业组","maxEntries":40,"formRule":"平行","createBy":"",)"
    R"("createTime":"2026-03-01T09:00:00+08:00","updateBy":"",)"
    R"("updateTime":"2026-03-01T09:00:00+08:00"})";

}  // namespace

void DescribeProvinceRuleModel() {
  const std::string model(ZqProvinceRule::Describe().model);
  docs::SetPropertyEnum({model, "trackSystem", Texts(kTrackSystems, false)});
  docs::SetPropertyEnum({model, "formUnit", Texts(kFormUnits, true)});
  docs::SetPropertyEnum({model, "formRule", Texts(kFormRules, true)});
  docs::SetPropertyBounds({model, "roundDigits", 0, static_cast<double>(kMaxRoundDigits)});
  docs::RegisterModelExample(model, kExample);
}

}  // namespace modules::admissions
