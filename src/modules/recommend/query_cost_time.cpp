/*
 * Formats the four stored durations as one text block, a labelled line each.
 */
#include "modules/recommend/query_cost_time.hpp"

#include "record/time.hpp"

namespace modules::recommend {

std::string QueryCostTime::Report() const {
  // Held across all four reads, so no setter can change a duration midway.
  const std::lock_guard lock(mu_);
  std::string out = "各查询耗时统计：\n";
  out += "  总数量查询耗时：" + record::FormatDuration(CountCost) + "\n";
  out += "  概率数量查询耗时：" + record::FormatDuration(ProbCountCost) + "\n";
  out += "  主列表查询耗时：" + record::FormatDuration(QueryCost) + "\n";
  out += "  整体总耗时：" + record::FormatDuration(TotalCost) + "\n";
  return out;
}

}  // namespace modules::recommend
