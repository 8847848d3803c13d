#pragma once
// The province control lines of a year, keyed by admission batch for the probability pass.
#include <map>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/zq/entity/zq_history_score_control_line.hpp"
#include "modules/zq/engine/control_line_mapper.hpp"

namespace modules::zq::service {

// Batch -> control line of that batch.
using ControlLineMap = std::map<std::string, entity::ZqHistoryScoreControlLine>;

class ZqHistoryScoreControlLineService {
 public:
  explicit ZqHistoryScoreControlLineService(mapper::ZqHistoryScoreControlLineMapper mapper)
      : mapper_(mapper) {}

  base::Result<ControlLineMap> MapsBatchByProfessionalCategoryOfYear(
      const std::string& year, const std::string& professionalCategory,
      const std::string& category) const;
  base::Result<ControlLineMap> MapsBatchByProfessionalCategoryOfYear(
      db::Executor& ex, const std::string& year, const std::string& professionalCategory,
      const std::string& category) const;

  // Keys rows (in query order) by batch; a "本科A段" line also serves "提前批". A later row
  // under a key already present replaces the earlier one.
  static ControlLineMap MapByBatch(const std::vector<entity::ZqHistoryScoreControlLine>& rows);

 private:
  mapper::ZqHistoryScoreControlLineMapper mapper_;
};

ZqHistoryScoreControlLineService NewZqHistoryScoreControlLineService();

}  // namespace modules::zq::service
