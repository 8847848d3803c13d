#pragma once
// Which model a stored probability came from, stored beside it (probability_model) and answered
// as probabilityModel: the line model compares the student's margin over this year's control
// line with the major's past margins, the rank model the student's rank with the ranks its past
// admission lines stood at. Empty when the probability is no assessment.
#include <string_view>

#include "db/database.hpp"

namespace modules::engine::model {

inline constexpr std::string_view kLine = "line";
inline constexpr std::string_view kRank = "rank";

// How the API description names the members that carry a model.
inline constexpr std::string_view kModelDoc =
    "录取概率所用的模型: line（录取线差模型：今年线差与历年平均线差比较）, "
    "rank（位次模型：考生位次与往年录取线位次比较）；未评估（probabilityReason 不为 null）时为 "
    "null，计算表没有该列而数据库有一分一段表（zq_score_rank）时也为 null";

// What a statement over a calculation table (read as `cm`) selects for the model, as
// ", <item>": the column where the table has it; else, where no rank table could have been read,
// the line model as a constant (every assessed row was the line model's); else nothing (no model
// is known).
std::string_view SelectItem(const db::Executor& ex, std::string_view calculationTable);

// The words exports and explanations show for a model; empty for none.
constexpr std::string_view Text(std::string_view code) {
  if (code == kLine) return "线差模型";
  if (code == kRank) return "位次模型";
  return "";
}

}  // namespace modules::engine::model
