// The band counts kept in memory: keyed by a fixed-size digest, bounded by bytes, so a client
// sending ever longer or ever new filters cannot grow the process.
#include <gtest/gtest.h>

#include <string>

#include "modules/recommend/band_count_cache.hpp"

namespace {

using modules::recommend::BandCountCache;
using modules::recommend::BandCounts;
using modules::recommend::CountCacheDigest;

TEST(BandCountCache, KeysTakeTheSameRoomWhateverTheFilters) {
  const std::string shortKey = CountCacheDigest("5:table4:s-1:0:");
  const std::string longKey = CountCacheDigest("5:table4:s-1" + std::string(60000, 'x'));
  EXPECT_EQ(shortKey.size(), 32u);
  EXPECT_EQ(longKey.size(), 32u);
  EXPECT_NE(shortKey, longKey);
  EXPECT_EQ(CountCacheDigest("same"), CountCacheDigest("same"));
}

TEST(BandCountCache, HoldsNoMoreEntriesThanItsBytesAllow) {
  BandCountCache cache(3 * BandCountCache::kEntryBytes);
  for (int i = 0; i < 1000; ++i)
    cache.Put(CountCacheDigest("filter-" + std::to_string(i)), BandCounts{i, {}});
  int kept = 0;
  for (int i = 0; i < 1000; ++i)
    if (cache.Find(CountCacheDigest("filter-" + std::to_string(i)))) ++kept;
  EXPECT_EQ(kept, 3);
  // The newest stay.
  const auto newest = cache.Find(CountCacheDigest("filter-999"));
  ASSERT_TRUE(newest.has_value());
  EXPECT_EQ(newest->Total, 999);
  EXPECT_EQ(modules::recommend::CountCacheBytes(), 16u * 1024 * 1024);
}

}  // namespace
