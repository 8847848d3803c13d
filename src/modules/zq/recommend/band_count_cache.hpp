#pragma once
// The total and band counts of a score's recommendations, kept in memory per score and filter.
// A score's calculation rows are written once, by the save that created the score, and only
// ever deleted with it, so counts read from them never go stale; only counts that depend on
// the calculation rows alone are kept (not those narrowed by school facts or a school-name
// keyword, which an administrator may change).
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "modules/zq/dto/user_major_dto.hpp"

namespace modules::zq::recommend {

struct BandCounts {
  std::int64_t Total = 0;
  dto::ProbabilityCountDTO Bands;
};

// A bounded map, the least recently used entry dropped first; safe to share between threads.
class BandCountCache {
 public:
  explicit BandCountCache(std::size_t capacity = 20000) : capacity_(capacity) {}

  [[nodiscard]] std::optional<BandCounts> Find(const std::string& key);
  void Put(const std::string& key, const BandCounts& counts);

 private:
  using Order = std::list<std::string>;
  struct Entry {
    BandCounts counts;
    Order::iterator position;
  };

  std::mutex mutex_;
  std::size_t capacity_;
  Order order_;  // most recently used first
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace modules::zq::recommend
