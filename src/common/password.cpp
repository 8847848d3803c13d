#include "common/password.hpp"

// DES is deprecated in OpenSSL 3 but is what this hash scheme is defined with; the low-level
// API avoids loading the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstring>
#include <memory>

#include "common/id_utils.hpp"

namespace common {

namespace {

std::string HexLower(const unsigned char* data, std::size_t n) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    out.push_back(kDigits[data[i] >> 4]);
    out.push_back(kDigits[data[i] & 0x0f]);
  }
  return out;
}

}  // namespace

base::Result<std::pair<DesBlock, DesBlock>> deriveKeyAndIV(std::string_view password,
                                                           std::string_view salt, int iterations) {
  // One context for all rounds, with the digest fetched once per process: an implicit fetch
  // on every round would cost several times the hashing itself.
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
  if (md5 == nullptr || ctx == nullptr) return base::Fail("md5: digest unavailable");

  std::array<unsigned char, MD5_DIGEST_LENGTH> digest{};
  const auto round = [&](const void* data, std::size_t size) {
    unsigned int len = 0;
    return EVP_DigestInit_ex(ctx.get(), md5, nullptr) == 1 &&
           EVP_DigestUpdate(ctx.get(), data, size) == 1 &&
           EVP_DigestFinal_ex(ctx.get(), digest.data(), &len) == 1;
  };
  std::string first;
  first.reserve(password.size() + salt.size());
  first.append(password).append(salt);
  if (!round(first.data(), first.size())) return base::Fail("md5: digest failed");
  for (int i = 1; i < iterations; ++i) {
    const auto previous = digest;
    if (!round(previous.data(), previous.size())) return base::Fail("md5: digest failed");
  }

  std::pair<DesBlock, DesBlock> keyIv;
  std::memcpy(keyIv.first.data(), digest.data(), 8);
  std::memcpy(keyIv.second.data(), digest.data() + 8, 8);
  return keyIv;
}

std::string pkcs5Padding(std::string_view data, int blockSize) {
  const int pad = blockSize - static_cast<int>(data.size() % static_cast<std::size_t>(blockSize));
  std::string out(data);
  out.append(static_cast<std::size_t>(pad), static_cast<char>(pad));
  return out;
}

base::Result<std::string> Encrypt(std::string_view plaintext, std::string_view password,
                                  std::string_view salt) {
  auto keyIv = deriveKeyAndIV(password, salt, kPasswordIterations);
  if (!keyIv) return keyIv.error();
  auto& [key, iv] = *keyIv;

  DES_cblock desKey;
  std::memcpy(desKey, key.data(), sizeof desKey);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&desKey, &schedule);  // parity bits are ignored by the scheme

  const std::string padded = pkcs5Padding(plaintext, 8);
  std::string cipher(padded.size(), '\0');
  DES_cblock ivec;
  std::memcpy(ivec, iv.data(), sizeof ivec);
  DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(padded.data()),
                   reinterpret_cast<unsigned char*>(cipher.data()),
                   static_cast<long>(padded.size()), &schedule, &ivec, DES_ENCRYPT);
  OPENSSL_cleanse(&schedule, sizeof schedule);
  OPENSSL_cleanse(desKey, sizeof desKey);

  return HexLower(reinterpret_cast<const unsigned char*>(cipher.data()), cipher.size());
}

std::string NewSalt() {
  return NewUUID().substr(0, 8);
}

}  // namespace common
