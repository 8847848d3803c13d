/*
 * Chooses the select-list text for a row's model; its leading comma lets it follow another column
 * directly, and empty text adds none.
 */
#include "modules/engine/probability_model.hpp"

#include "modules/engine/rank_table_mapper.hpp"

namespace modules::engine::model {

std::string_view SelectItem(const db::Executor& ex, std::string_view calculationTable) {
  if (ex.hasColumn(calculationTable, "probability_model")) return ", cm.probability_model";
  if (!RankTableMapper::Available(ex)) return ", 'line' AS probability_model";
  return {};
}

}  // namespace modules::engine::model
