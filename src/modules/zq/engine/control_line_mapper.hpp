#pragma once
// Reads the province control lines.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/zq/entity/zq_history_score_control_line.hpp"

namespace modules::zq::mapper {

class ZqHistoryScoreControlLineMapper {
 public:
  // Lines of one year, professional category and stream, ordered by batch descending.
  base::Result<std::vector<entity::ZqHistoryScoreControlLine>> SelectByYearAndCategory(
      const std::string& year, const std::string& professionalCategory,
      const std::string& category) const;
  // Same, on the caller's executor (e.g. its transaction).
  base::Result<std::vector<entity::ZqHistoryScoreControlLine>> SelectByYearAndCategory(
      db::Executor& ex, const std::string& year, const std::string& professionalCategory,
      const std::string& category) const;
};

ZqHistoryScoreControlLineMapper NewZqHistoryScoreControlLineMapper();

}  // namespace modules::zq::mapper
