#pragma once
// Reads the province control lines.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/admissions/zq_history_score_control_line.hpp"

namespace modules::engine {

class ControlLineMapper {
 public:
  // Lines of one year, professional category and stream of the score's exam province
  // (exam_province.hpp), ordered by batch descending, read on the caller's executor (the score
  // save's transaction).
  base::Result<std::vector<admissions::ZqHistoryScoreControlLine>> SelectByYearAndCategory(
      db::Executor& ex, const std::string& year, const std::string& professionalCategory,
      const std::string& category, const std::string& province) const;
};

}  // namespace modules::engine
