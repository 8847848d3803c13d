#pragma once
// Province control lines of one year, professional category, stream and batch (read by the engine
// only).
#include <cstdint>
#include <string>
#include <string_view>

#include "record/description.hpp"
#include "record/time.hpp"

namespace modules::admissions {

struct ZqHistoryScoreControlLine {
  std::string ID;
  std::string Year;
  std::string ProfessionalCategory;
  std::string Category;
  std::string Batch;
  double CulturalScore = 0;
  double SpecialScore = 0;
  std::string CreateBy;
  record::Time CreateTime;
  std::string UpdateBy;
  record::Time UpdateTime;
  std::string ExamProvince;  // newer, optional column; empty: the home province

  static constexpr std::string_view TableName() { return "zq_history_score_control_line"; }
  static const record::Description<ZqHistoryScoreControlLine>& Describe();
};

}  // namespace modules::admissions
