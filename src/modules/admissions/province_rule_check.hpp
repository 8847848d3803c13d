#pragma once
// What a province rule must be before it is stored, checked the same way wherever one is written
// (the administrators' resource and the CSV import): the key it is found by, the names the
// engine and the forms compare, and figures the composite score can divide by.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "modules/admissions/zq_province_rule.hpp"

namespace modules::admissions {

// The values the text members take; an empty form unit means school-major entries as before
// (专业+院校) and an empty form rule 平行.
inline constexpr std::array<std::string_view, 3> kTrackSystems{kTrackSystemOld, kTrackSystem312,
                                                               kTrackSystem33};
inline constexpr std::array<std::string_view, 3> kFormUnits{kFormUnitGroup, kFormUnitMajorSchool,
                                                            kFormUnitSchoolMajor};
inline constexpr std::string_view kFormRuleParallel = "平行";
inline constexpr std::string_view kFormRuleSequential = "顺序";
inline constexpr std::array<std::string_view, 2> kFormRules{kFormRuleParallel, kFormRuleSequential};
// The composite's rounding: whole points to hundredths of hundredths.
inline constexpr std::int64_t kMaxRoundDigits = 4;

// What a request or command meets while the database lacks the table.
inline constexpr std::string_view kMissingRuleTable =
    "数据库缺少可选表 zq_province_rule，请先运行 artadvisor-admin schema upgrade";

// The first problem of the rule as an Invalid error naming the member by its JSON key
// ("trackSystem必须是文理、3+1+2或3+3"); success when there is none. Insert defaults are the
// caller's to apply first: a rule is checked as it will be stored.
base::Status CheckProvinceRule(const ZqProvinceRule& rule);

// A rule's key as people read it: "北京 2026 美术类".
std::string RuleKeyText(const ZqProvinceRule& rule);

}  // namespace modules::admissions
