/*
 * Supplies the cache's two inputs: its byte bound, read from the configuration, and a fixed-size
 * key hashed from the query's parts.
 */
#include "modules/recommend/band_count_cache.hpp"

#include <openssl/evp.h>

#include "config/config.hpp"

namespace modules::recommend {

std::size_t CountCacheBytes() {
  constexpr std::int64_t kDefaultBytes = 16 * 1024 * 1024;
  const std::int64_t configured = config::AppConfig().Recommend.CountCacheBytes;
  return static_cast<std::size_t>(configured > 0 ? configured : kDefaultBytes);
}

std::string CountCacheDigest(const std::string& parts) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(parts.data(), parts.size(), digest, &length, EVP_sha256(), nullptr);
  // These are 32 raw bytes, not hex, so the length is passed explicitly.
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace modules::recommend
