/*
 * Maps a province's admission rule to its table. The description serves more than storage:
 * ZqProvinceRuleService walks its fields to match the columns of a partial update to members, and
 * DescribeProvinceRuleModel takes the API model's name from it. The ranges written in the column
 * comments are only text at this point; the service runs CheckProvinceRule before it creates or
 * updates a rule.
 */
#include "modules/admissions/zq_province_rule.hpp"

#include "common/column_lengths.hpp"

namespace modules::admissions {

// The columns id, province, year and major_type are also spelled out in ZqProvinceRuleMapper's
// SQL, so renaming one means changing both places.
const record::Description<ZqProvinceRule>& ZqProvinceRule::Describe() {
  using R = ZqProvinceRule;
  using F = record::Field<R>;
  // The typed values in the fifth argument repeat the struct's initialisers, such as 750 for
  // CultureFull and ScaleTo and 0 for the weights. Change both together so that they do not
  // disagree.
  static const auto description = common::WithColumnLengths(record::Description<R>{
      "entity.ZqProvinceRule",
      TableName(),
      // clang-format off
      {
          F{"ID", "id", "id", &R::ID},
          F{"Province", "province", "province", &R::Province, {}, "省份"},
          F{"Year", "year", "year", &R::Year, {}, "年份"},
          F{"MajorType", "major_type", "majorType", &R::MajorType, {}, "专业类别(与招生计划的专业类别一致)"},
          F{"TrackSystem", "track_system", "trackSystem", &R::TrackSystem, {}, "科类制度(文理/3+1+2/3+3)"},
          F{"CultureWeight", "culture_weight", "cultureWeight", &R::CultureWeight, double{0}, "文化成绩权重(不小于0)"},
          F{"ProfessionalWeight", "professional_weight", "professionalWeight", &R::ProfessionalWeight, double{0}, "专业成绩权重(不小于0)"},
          F{"CultureFull", "culture_full", "cultureFull", &R::CultureFull, double{750}, "文化满分(文化成绩权重大于0时须大于0)"},
          F{"ProfessionalFull", "professional_full", "professionalFull", &R::ProfessionalFull, double{0}, "专业满分(专业成绩权重大于0时须大于0)"},
          F{"ScaleTo", "scale_to", "scaleTo", &R::ScaleTo, double{750}, "综合分满分(大于0)"},
          F{"RoundDigits", "round_digits", "roundDigits", &R::RoundDigits, std::int64_t{0}, "综合分保留小数位数(0-4)"},
          F{"TieBreak", "tie_break", "tieBreak", &R::TieBreak, {}, "同分排序(逗号分隔，如 文化,专业,语文,外语)"},
          F{"FormUnit", "form_unit", "formUnit", &R::FormUnit, {}, "志愿单位(院校专业组/专业+院校/院校+专业；为空: 专业+院校)"},
          F{"MaxEntries", "max_entries", "maxEntries", &R::MaxEntries, std::int64_t{0}, "志愿数上限"},
          F{"FormRule", "form_rule", "formRule", &R::FormRule, {}, "投档规则(平行/顺序；为空: 平行)"},
          F{"CreateBy", "create_by", "createBy", &R::CreateBy, {}, "创建人"},
          F{"CreateTime", "create_time", "createTime", &R::CreateTime, {}, "创建时间"},
          F{"UpdateBy", "update_by", "updateBy", &R::UpdateBy, {}, "修改人"},
          F{"UpdateTime", "update_time", "updateTime", &R::UpdateTime, {}, "修改时间"},
      }});
  // clang-format on
  return description;
}

}  // namespace modules::admissions
