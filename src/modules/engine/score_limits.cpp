/*
 * Writes a plan's minimum scores as text and checks marks against such text. Both directions walk
 * kScoreLimits and share the same wording constants, so a change to a label or constant also
 * affects how rows already stored are read.
 */
#include "modules/engine/score_limits.hpp"

#include <fmt/format.h>

#include <charconv>

namespace modules::engine {

namespace {

constexpr std::string_view kAtLeast = "不低于";
constexpr std::string_view kPoints = "分";

// The minimum the text names for `label`; 0 when it names none.
double MinimumIn(std::string_view text, std::string_view label) {
  // For 语文成绩 the key is "语文成绩不低于"; in "语文成绩不低于90.0分" the rest is then "90.0分", cut to "90.0" and
  // parsed as 90.
  const std::string key = std::string(label) + std::string(kAtLeast);
  const auto at = text.find(key);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = text.substr(at + key.size());
  rest = rest.substr(0, rest.find(kPoints));
  // Stays 0 when no number can be parsed, which the caller treats as no minimum.
  double value = 0;
  (void)std::from_chars(rest.data(), rest.data() + rest.size(), value);
  return value;
}

}  // namespace

std::string FormatScoreLimits(const admissions::MajorPlan& plan) {
  std::string text;
  for (const auto& limit : kScoreLimits) {
    const double minimum = plan.*limit.Minimum;
    if (minimum > 0) text += fmt::format("{}{}{:.1f}{},", limit.Label, kAtLeast, minimum, kPoints);
  }
  if (!text.empty()) text.pop_back();  // the final ASCII comma
  return text;
}

bool MeetsScoreLimits(std::string_view limitText, const StudentMarks& marks) {
  for (const auto& limit : kScoreLimits) {
    const double minimum = MinimumIn(limitText, limit.Label);
    if (minimum > 0 && marks.*limit.Mark < minimum) return false;
  }
  return true;
}

}  // namespace modules::engine
