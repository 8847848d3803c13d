#pragma once
// The rank tables one piece of work reads, each read once: a save reads the student's own table
// for the rank it stores and the probability pass reads it again; a list of scores reads the
// same history tables for every score. Lives as long as that piece of work (one transaction or
// one request), so what it remembers cannot go stale.
#include <map>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/engine/rank_table.hpp"
#include "modules/engine/rank_table_mapper.hpp"

namespace modules::engine {

class RankTableReads {
 public:
  // The table of `key` as RankTableMapper::Load gives it (an empty one when there is none); read
  // on `ex` the first time only. A failed read is not remembered.
  [[nodiscard]] base::Result<RankTable> Load(db::Executor& ex, const RankTableKey& key);

 private:
  RankTableMapper mapper_;
  std::map<RankTableKey, RankTable> loaded_;
};

}  // namespace modules::engine
