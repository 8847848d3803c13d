#include "common/password.hpp"

// DES is deprecated in OpenSSL 3 but is what this hash scheme is defined with; the low-level
// API avoids loading the legacy provider.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <boost/algorithm/hex.hpp>

#include <cstring>

#include "common/id_utils.hpp"

namespace common {

base::Result<std::pair<DesBlock, DesBlock>> deriveKeyAndIV(std::string_view password,
                                                           std::string_view salt, int iterations) {
  // The digest is fetched once per process: an implicit fetch on every round would cost
  // several times the hashing itself.
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  if (md5 == nullptr) return base::Fail("md5: digest unavailable");
  // EVP_BytesToKey takes only 8-byte salts, while stored salts may have any length. Its first
  // round hashes the data and then the salt, so password and salt go in as one piece of data.
  std::string material;
  material.reserve(password.size() + salt.size());
  material.append(password).append(salt);
  std::pair<DesBlock, DesBlock> keyIv;
  const int keyLength = EVP_BytesToKey(
      EVP_des_cbc(), md5, nullptr, reinterpret_cast<const unsigned char*>(material.data()),
      static_cast<int>(material.size()), iterations, keyIv.first.data(), keyIv.second.data());
  OPENSSL_cleanse(material.data(), material.size());
  if (keyLength != static_cast<int>(keyIv.first.size())) return base::Fail("md5: digest failed");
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

  return boost::algorithm::hex_lower(cipher);
}

std::string NewSalt() {
  return NewUUID().substr(0, 8);
}

}  // namespace common
