#pragma once
// Compares a computed password hash with the stored one in constant time.
#include <openssl/crypto.h>

#include <string_view>

namespace modules::accounts {

inline bool HashMatches(std::string_view computed, std::string_view stored) {
  if (computed.size() != stored.size()) return false;
  return computed.empty() || CRYPTO_memcmp(computed.data(), stored.data(), computed.size()) == 0;
}

}  // namespace modules::accounts
