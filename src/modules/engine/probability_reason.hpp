#pragma once
// Why a stored probability is not an assessment: the pass decides it where it decides the
// number, stores its code with the calculation row, and every answer shows it beside the number
// (which stays as stored: the band counts rely on it).
#include <string_view>

namespace modules::engine::reason {

inline constexpr std::string_view kNoRule = "no_rule";
inline constexpr std::string_view kNoHistory = "no_history";
inline constexpr std::string_view kNoMainSubjectScore = "no_main_subject_score";
inline constexpr std::string_view kFixedValue = "fixed_value";
inline constexpr std::string_view kCategoryWithoutModel = "category_without_model";
inline constexpr std::string_view kNoControlLine = "no_control_line";

// Not a stored code: a plan whose subject requirement the student does not meet is no
// candidate, so no row holds it; explain and the form check name it.
inline constexpr std::string_view kSubjectNotMet = "subject_not_met";

// Every stored code, in the order the API description lists them.
inline constexpr std::string_view kAll[] = {
    kNoRule, kNoHistory, kNoMainSubjectScore, kFixedValue, kCategoryWithoutModel, kNoControlLine};

// How the API description names the members that carry a code and the band beside it.
inline constexpr std::string_view kReasonDoc =
    "无法评估的原因: no_rule（未设定录取规则）, no_history（没有可用的历年录取数据）, "
    "no_main_subject_score（缺少主科成绩数据）, fixed_value（固定值）, "
    "category_without_model（该类别无概率模型）, no_control_line（缺少省控线）；已评估时为 null";
// The explanation's member: the stored codes and the one explain alone answers.
inline constexpr std::string_view kExplanationReasonDoc =
    "无法评估的原因: no_rule（未设定录取规则）, no_history（没有可用的历年录取数据）, "
    "no_main_subject_score（缺少主科成绩数据）, fixed_value（固定值）, "
    "category_without_model（该类别无概率模型）, no_control_line（缺少省控线）, "
    "subject_not_met（考生选科不符合该专业的选科要求，不能报考）；已评估时为 null";
inline constexpr std::string_view kBandDoc =
    "档位：难录取、可冲击、较稳妥、可保底；无法评估时为 null";

// The text exports and form checks show for a code; empty for an unknown code.
constexpr std::string_view Text(std::string_view code) {
  if (code == kNoRule) return "该专业未设定录取规则，无法评估录取概率";
  if (code == kNoHistory) return "该专业没有可用的历年录取数据，无法评估录取概率";
  if (code == kNoMainSubjectScore)
    return "该专业按主科成绩录取，缺少主科成绩数据，无法评估录取概率";
  if (code == kFixedValue) return "该专业未设定折算公式，录取概率为固定值，不代表实际机会";
  if (code == kCategoryWithoutModel) return "该专业类别暂无录取概率模型，无法评估录取概率";
  if (code == kNoControlLine) return "缺少今年该批次的省控线，无法评估录取概率";
  if (code == kSubjectNotMet) return "考生选科不符合该专业的选科要求，不能报考";
  return "";
}

}  // namespace modules::engine::reason
