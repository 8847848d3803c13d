/*
 * Answers from the map when the key was read before, else asks the mapper and remembers successes,
 * empty tables included.
 */
#include "modules/engine/rank_table_reads.hpp"

namespace modules::engine {

base::Result<RankTable> RankTableReads::Load(db::Executor& ex, const RankTableKey& key) {
  if (const auto it = loaded_.find(key); it != loaded_.end()) return it->second;
  auto table = mapper_.Load(ex, key);
  if (!table) return table.error();
  loaded_.emplace(key, *table);
  return table;
}

}  // namespace modules::engine
