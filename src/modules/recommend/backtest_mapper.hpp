#pragma once
// What a backtest reads of the history table: the usable lines of one exam province in a few
// years, with their tracks and art categories.
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/recommend/backtest.hpp"

namespace modules::recommend {

class BacktestMapper {
 public:
  // The rows with a rule (not NULL: the engine's usable rows) and a positive admission line of the
  // province (read as the engine reads a score's province: engine/exam_province.hpp) in `years`, in
  // id order so that a replay of the same rows always keeps the same row of a major and year.
  [[nodiscard]] base::Result<std::vector<BacktestLine>> LinesOf(
      db::Executor& ex, const std::string& province, const std::vector<std::string>& years) const;
};

}  // namespace modules::recommend
