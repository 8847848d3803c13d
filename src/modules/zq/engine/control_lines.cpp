/*
 * Turns control lines into a lookup by batch.
 */
#include "modules/zq/engine/control_lines.hpp"

namespace modules::zq::engine {

ControlLineMap MapByBatch(const std::vector<entity::ZqHistoryScoreControlLine>& rows) {
  ControlLineMap lines;
  for (const auto& row : rows) {
    if (row.Batch == "本科A段") {
      // A stored "提前批" line replaces this copy only if it comes after the "本科A段" row.
      auto early = row;
      early.Batch = "提前批";
      lines.insert_or_assign("提前批", std::move(early));
    }
    lines.insert_or_assign(row.Batch, row);
  }
  return lines;
}

}  // namespace modules::zq::engine
