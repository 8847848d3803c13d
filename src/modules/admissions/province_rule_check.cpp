/*
 * Checks a province rule member by member and stops at the first problem, which it returns as an
 * Invalid error naming the JSON key. Key texts and the year come before the choices, then the
 * weights, the scale, the rounding, the entry limit and the tie-break names. The lists of
 * permitted values serve both the comparison and the error text, so the two cannot drift apart.
 * Nothing is stored or altered here.
 */
#include "modules/admissions/province_rule_check.hpp"

#include <algorithm>
#include <string_view>

#include "config/season.hpp"

namespace modules::admissions {

namespace {

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& values, std::string_view text) {
  // The match is exact, byte for byte: a value with an extra space is not found.
  return std::find(values.begin(), values.end(), text) != values.end();
}

// "文理、3+1+2或3+3"
template <std::size_t N>
std::string Alternatives(const std::array<std::string_view, N>& values) {
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    // With three values the separators are "、" before the second and "或" before the third; with
    // two, the only one is "或", giving 平行或顺序.
    if (i > 0) out += i + 1 == N ? "或" : "、";
    out += values[i];
  }
  return out;
}

// Strips ASCII spaces only, not tabs or full-width spaces. The result is a view into the caller's
// text and must not outlive it.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Names between ','; a name that is empty or holds a full-width separator (a list typed with
// the wrong comma reads as one long name) fails.
bool IsNameList(std::string_view list) {
  while (true) {
    const auto at = list.find(',');
    // Without a further comma, at is npos and substr takes the whole rest. An empty list, or the
    // end of "文化,", gives an empty name and fails.
    const auto name = Trimmed(list.substr(0, at));
    if (name.empty() || name.find("，") != std::string_view::npos ||
        name.find("、") != std::string_view::npos)
      return false;
    if (at == std::string_view::npos) return true;
    list.remove_prefix(at + 1);
  }
}

base::Status CheckWeight(std::string_view weightKey, double weight, std::string_view fullKey,
                         double full) {
  if (weight < 0) return base::Invalid(std::string(weightKey) + "不能为负数");
  if (full < 0) return base::Invalid(std::string(fullKey) + "不能为负数");
  // A weight of 0 may go with a full mark of 0, but a weight of 0.6 needs a full mark above 0 to
  // divide by.
  if (weight > 0 && full <= 0)
    return base::Invalid(std::string(fullKey) + "必须大于0(" + std::string(weightKey) + "大于0时)");
  return {};
}

// A rule is found by these texts. The table's collation ignores trailing spaces: "北京 " would be
// the same key as "北京" to every look-up, yet another one to a comparison of the texts.
base::Status CheckKeyText(std::string_view key, const std::string& text) {
  if (text.empty()) return base::Invalid(std::string(key) + "不能为空");
  if (Trimmed(text).size() != text.size())
    return base::Invalid(std::string(key) + "不能以空格开头或结尾");
  return {};
}

}  // namespace

base::Status CheckProvinceRule(const ZqProvinceRule& rule) {
  if (auto st = CheckKeyText("province", rule.Province); !st) return st;
  if (!config::IsYear(rule.Year)) return base::Invalid("year必须是四位数字的年份，如 2026");
  if (auto st = CheckKeyText("majorType", rule.MajorType); !st) return st;
  if (!OneOf(kTrackSystems, rule.TrackSystem))
    return base::Invalid("trackSystem必须是" + Alternatives(kTrackSystems));
  if (!rule.FormUnit.empty() && !OneOf(kFormUnits, rule.FormUnit))
    return base::Invalid("formUnit必须是" + Alternatives(kFormUnits) + "(为空: 专业+院校)");
  if (!rule.FormRule.empty() && !OneOf(kFormRules, rule.FormRule))
    return base::Invalid("formRule必须是" + Alternatives(kFormRules) + "(为空: 平行)");
  if (auto st = CheckWeight("cultureWeight", rule.CultureWeight, "cultureFull", rule.CultureFull);
      !st)
    return st;
  if (auto st = CheckWeight("professionalWeight", rule.ProfessionalWeight, "professionalFull",
                            rule.ProfessionalFull);
      !st)
    return st;
  // Written as a negation so that NaN is refused too; a test for <= 0 would let it pass.
  if (!(rule.ScaleTo > 0)) return base::Invalid("scaleTo必须大于0");
  if (rule.RoundDigits < 0 || rule.RoundDigits > kMaxRoundDigits)
    return base::Invalid("roundDigits必须在0-" + std::to_string(kMaxRoundDigits) + "之间");
  if (rule.MaxEntries < 0) return base::Invalid("maxEntries不能为负数");
  // Empty is let through here because IsNameList itself refuses an empty list.
  if (!rule.TieBreak.empty() && !IsNameList(rule.TieBreak))
    return base::Invalid("tieBreak必须是以英文逗号分隔的名称，如 文化,专业,语文,外语");
  return {};
}

std::string RuleKeyText(const ZqProvinceRule& rule) {
  return rule.Province + " " + rule.Year + " " + rule.MajorType;
}

}  // namespace modules::admissions
