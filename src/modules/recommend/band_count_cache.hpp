#pragma once
// The total and band counts of a score's recommendations, kept in memory per score and filter.
// A score's calculation rows are written once, by the save that created the score, and only
// ever deleted with it, so counts read from them never go stale; only counts that depend on
// the calculation rows alone are kept (not those narrowed by school facts or a school-name
// keyword, which an administrator may change).
#include <cstdint>
#include <string>

#include "base/lru_cache.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

struct BandCounts {
  std::int64_t Total = 0;
  recommend::ProbabilityCountDTO Bands;
};

// Keyed by the statement's table, score and row filters.
class BandCountCache : public base::LruCache<std::string, BandCounts> {
 public:
  BandCountCache() : LruCache(20000) {}
};

}  // namespace modules::recommend
