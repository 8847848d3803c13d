#pragma once
// Which model a stored probability came from, stored beside it (probability_model) and answered
// as probabilityModel: the line model compares the student's margin over this year's control
// line with the major's past margins, the rank model the student's rank with the ranks its past
// admission lines stood at. Empty when the probability is no assessment.
#include <string_view>

namespace modules::engine::model {

inline constexpr std::string_view kLine = "line";
inline constexpr std::string_view kRank = "rank";

// How the API description names the members that carry a model.
inline constexpr std::string_view kModelDoc =
    "录取概率所用的模型: line（录取线差模型：今年线差与历年平均线差比较）, "
    "rank（位次模型：考生位次与往年录取线位次比较）；未评估（probabilityReason 不为 null）或"
    "计算表没有该列时为 null";

// The words exports and explanations show for a model; empty for none.
constexpr std::string_view Text(std::string_view code) {
  if (code == kLine) return "线差模型";
  if (code == kRank) return "位次模型";
  return "";
}

}  // namespace modules::engine::model
