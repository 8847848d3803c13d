/*
 * Serves counts by key and drops the least recently used entry when full, with map and recency
 * list changed under one mutex.
 */
#include "modules/zq/recommend/band_count_cache.hpp"

namespace modules::zq::recommend {

std::optional<BandCounts> BandCountCache::Find(const std::string& key) {
  const std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  // Splicing moves the node without invalidating the stored iterator.
  order_.splice(order_.begin(), order_, it->second.position);
  return it->second.counts;
}

void BandCountCache::Put(const std::string& key, const BandCounts& counts) {
  if (capacity_ == 0) return;
  const std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(key); it != entries_.end()) {
    it->second.counts = counts;
    order_.splice(order_.begin(), order_, it->second.position);
    return;
  }
  if (entries_.size() >= capacity_) {
    // The map entry goes first, while the list still holds its key.
    entries_.erase(order_.back());
    order_.pop_back();
  }
  order_.push_front(key);
  entries_.emplace(key, Entry{counts, order_.begin()});
}

}  // namespace modules::zq::recommend
