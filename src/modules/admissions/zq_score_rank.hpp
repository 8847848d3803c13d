#pragma once
// One row of a province's score-to-rank table (一分一段表): of one year, track (category), art
// category (major_type) and kind of score, how many students had `score` and how many had it or
// more. A newer, optional table.
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"

namespace modules::admissions {

// The kinds of score a table ranks.
inline constexpr std::string_view kScoreKindComposite = "composite";
inline constexpr std::string_view kScoreKindCultural = "cultural";
inline constexpr std::string_view kScoreKindProfessional = "professional";

struct ZqScoreRank {
  std::string ID;
  std::string ExamProvince;
  std::string Year;
  std::string Category;
  std::string MajorType;
  std::string ScoreKind;
  double Score = 0;
  std::int64_t Count = 0;
  std::int64_t Cumulative = 0;

  static constexpr std::string_view TableName() { return "zq_score_rank"; }
  static const record::Description<ZqScoreRank>& Describe();
};

}  // namespace modules::admissions
