#pragma once
// The province control lines of a year, keyed by admission batch for the probability pass.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "modules/admissions/zq_history_score_control_line.hpp"

namespace modules::engine {

// Batch key (batch_key.hpp) -> control line of that batch.
using ControlLineMap = std::map<std::string, admissions::ZqHistoryScoreControlLine, std::less<>>;

// Keys rows (in query order) by batch; a "本科A段" line also serves "提前批". A later row
// under a key already present replaces the earlier one.
ControlLineMap MapByBatch(const std::vector<admissions::ZqHistoryScoreControlLine>& rows);

// The line of a batch, compared as batches are (without "批"); null when there is none.
const admissions::ZqHistoryScoreControlLine* FindLine(const ControlLineMap& lines,
                                                      std::string_view batch);

}  // namespace modules::engine
