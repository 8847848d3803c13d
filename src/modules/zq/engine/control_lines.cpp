#include "modules/zq/engine/control_lines.hpp"

#include "config/connections.hpp"

namespace modules::zq::service {

base::Result<ControlLineMap>
ZqHistoryScoreControlLineService::MapsBatchByProfessionalCategoryOfYear(
    const std::string& year, const std::string& professionalCategory,
    const std::string& category) const {
  return MapsBatchByProfessionalCategoryOfYear(config::DB(), year, professionalCategory, category);
}

base::Result<ControlLineMap>
ZqHistoryScoreControlLineService::MapsBatchByProfessionalCategoryOfYear(
    db::Executor& ex, const std::string& year, const std::string& professionalCategory,
    const std::string& category) const {
  auto rows = mapper_.SelectByYearAndCategory(ex, year, professionalCategory, category);
  if (!rows) return rows.error();
  return MapByBatch(*rows);
}

ControlLineMap ZqHistoryScoreControlLineService::MapByBatch(
    const std::vector<entity::ZqHistoryScoreControlLine>& rows) {
  ControlLineMap lines;
  for (const auto& row : rows) {
    if (row.Batch == "本科A段") {
      auto early = row;
      early.Batch = "提前批";
      lines.insert_or_assign("提前批", std::move(early));
    }
    lines.insert_or_assign(row.Batch, row);
  }
  return lines;
}

ZqHistoryScoreControlLineService NewZqHistoryScoreControlLineService() {
  return ZqHistoryScoreControlLineService(mapper::NewZqHistoryScoreControlLineMapper());
}

}  // namespace modules::zq::service
