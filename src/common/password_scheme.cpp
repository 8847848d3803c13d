/*
 * Creates and checks stored passwords in two forms, the older PBE hash and Argon2id. The
 * configured scheme decides how new hashes are made, while verification goes by the prefix of the
 * stored text, so both forms keep working after the setting changes. After a successful match, a
 * caller can ask whether the stored form should be replaced.
 */
#include "common/password_scheme.hpp"

#include <openssl/crypto.h>
#include <sodium.h>

#include <array>

#include "common/password.hpp"
#include "config/config.hpp"

namespace common {
namespace {

constexpr std::string_view kArgon2idPrefix = "$argon2id$";
// OWASP's Argon2id setting for online logins: 19 MiB, two passes, one lane. A login costs a few
// tens of milliseconds and 19 MiB of one worker's memory.
constexpr unsigned long long kOpsLimit = 2;
constexpr std::size_t kMemLimit = 19 * 1024 * 1024;

bool ArgonConfigured() {
  return config::AppConfig().Security.PasswordScheme == "argon2id";
}

bool IsArgon2id(std::string_view stored) {
  return stored.starts_with(kArgon2idPrefix);
}

// The static makes initialisation run once, even with concurrent first callers; sodium_init
// returns 1 when the library was already initialised, hence the test for >= 0.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

}  // namespace

base::Result<std::string> HashNewPassword(std::string_view username, std::string_view password,
                                          std::string_view salt) {
  // Only the PBE form uses the user name and `salt`; the Argon2id string carries its own random
  // salt.
  if (!ArgonConfigured()) return Encrypt(username, password, salt);
  if (!SodiumReady()) return base::Fail("libsodium 初始化失败");
  std::array<char, crypto_pwhash_STRBYTES> out{};
  if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), kOpsLimit, kMemLimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return base::Fail("Argon2id 计算失败(内存不足)");
  // Building from the pointer stops at the first NUL, leaving out the zero padding of the
  // fixed-size buffer.
  return std::string(out.data());
}

bool PasswordMatches(std::string_view username, std::string_view password, std::string_view salt,
                     std::string_view stored) {
  if (IsArgon2id(stored)) {
    if (!SodiumReady()) return false;
    const std::string text(stored);  // the function reads a NUL-terminated string
    return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
  }
  auto hash = Encrypt(username, password, salt);
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must agree first.
  if (!hash || hash->size() != stored.size()) return false;
  return hash->empty() || CRYPTO_memcmp(hash->data(), stored.data(), stored.size()) == 0;
}

bool WantsRehash(std::string_view stored) {
  if (!ArgonConfigured()) return false;
  if (!IsArgon2id(stored)) return true;
  if (!SodiumReady()) return false;
  const std::string text(stored);
  // A string libsodium cannot parse gives -1, which also counts as wanting a new hash.
  return crypto_pwhash_str_needs_rehash(text.c_str(), kOpsLimit, kMemLimit) != 0;
}

}  // namespace common
