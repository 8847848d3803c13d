#pragma once
// The minimum scores a plan sets, and the text the calculation rows keep them in
// ("语文成绩不低于90.0分,文化成绩不低于400.0分"): written by the row writer, read back where
// a stored row is checked against a student's marks.
#include <array>
#include <string>
#include <string_view>

#include "modules/admissions/major_plan.hpp"

namespace modules::engine {

// The marks of a student the minimums are compared with.
struct StudentMarks {
  double Chinese = 0;
  double English = 0;
  double Cultural = 0;
  double Professional = 0;
};

struct ScoreLimit {
  std::string_view Label;
  double admissions::MajorPlan::*Minimum;
  double StudentMarks::*Mark;
};

inline constexpr std::array<ScoreLimit, 4> kScoreLimits = {{
    {"语文成绩", &admissions::MajorPlan::ChineseScoreLimitation, &StudentMarks::Chinese},
    {"外语成绩", &admissions::MajorPlan::EnglishScoreLimitation, &StudentMarks::English},
    {"文化成绩", &admissions::MajorPlan::CulturalScoreLimitation, &StudentMarks::Cultural},
    {"专业成绩", &admissions::MajorPlan::ProfessionalScoreLimitation, &StudentMarks::Professional},
}};

// The minimums above 0, one decimal each, comma-joined; "" when the plan sets none.
std::string FormatScoreLimits(const admissions::MajorPlan& plan);

// Whether the marks reach every minimum named in a stored limit text (text naming none: true).
bool MeetsScoreLimits(std::string_view limitText, const StudentMarks& marks);

}  // namespace modules::engine
