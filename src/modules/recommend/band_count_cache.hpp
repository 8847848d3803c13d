#pragma once
// The total and band counts of a score's recommendations, kept in memory per score and filter.
// A score's calculation rows are written once, by the save that created the score, and only
// ever deleted with it, so counts read from them never go stale; only counts that depend on
// the calculation rows alone are kept (not those narrowed by school facts or a school-name
// keyword, which an administrator may change).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/lru_cache.hpp"
#include "modules/recommend/user_major_dto.hpp"

namespace modules::recommend {

struct BandCounts {
  std::int64_t Total = 0;
  recommend::ProbabilityCountDTO Bands;
};

// Keyed by a digest of the statement's table, score and row filters: every entry takes the same
// room whatever a client sends, so the cache is bounded by bytes (recommend.count_cache_bytes).
class BandCountCache : public base::LruCache<std::string, BandCounts> {
 public:
  // What one entry costs: its digest twice (map and order), its counts, the nodes around them.
  static constexpr std::size_t kEntryBytes = 2 * (32 + 32) + sizeof(BandCounts) + 96;
  explicit BandCountCache(std::size_t bytes) : LruCache(bytes / kEntryBytes) {}
};

// The cache's bound: recommend.count_cache_bytes, 16 MiB when unset.
std::size_t CountCacheBytes();

// The key of a query's counts: the SHA-256 digest of its length-prefixed parts.
std::string CountCacheDigest(const std::string& parts);

}  // namespace modules::recommend
