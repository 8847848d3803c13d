/*
 * Turns control line rows into a map under BatchKey and looks lines up by that same key.
 */
#include "modules/engine/control_lines.hpp"

#include "modules/engine/batch_key.hpp"

namespace modules::engine {

ControlLineMap MapByBatch(const std::vector<admissions::ZqHistoryScoreControlLine>& rows) {
  ControlLineMap lines;
  for (const auto& row : rows) {
    // The copy goes in first: a 提前批 row read later replaces it, while one read earlier is replaced
    // by it.
    if (row.Batch == "本科A段") {
      auto early = row;
      early.Batch = "提前批";
      lines.insert_or_assign(BatchKey("提前批"), std::move(early));
    }
    lines.insert_or_assign(BatchKey(row.Batch), row);
  }
  return lines;
}

const admissions::ZqHistoryScoreControlLine* FindLine(const ControlLineMap& lines,
                                                      std::string_view batch) {
  // Most batches hold no "批": they are their own key and need no copy.
  const auto found = batch.find(kBatchWord) == std::string_view::npos ? lines.find(batch)
                                                                      : lines.find(BatchKey(batch));
  // Points into `lines`, so it holds only while that map keeps the entry.
  return found == lines.end() ? nullptr : &found->second;
}

}  // namespace modules::engine
