#pragma once
// Password hashing: PBES1 pbeWithMD5AndDES-CBC (RFC 8018), iteration count 1000, with the user
// name as the message and the password as the key material; the hash is the lowercase hex of
// the ciphertext. Changing a user name therefore invalidates its hash.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"

namespace common {

inline constexpr int kPasswordIterations = 1000;

using DesBlock = std::array<unsigned char, 8>;

// Hash of `plaintext` (a user name) under `password` and `salt`.
base::Result<std::string> Encrypt(std::string_view plaintext, std::string_view password,
                                  std::string_view salt);

// PBKDF1 with MD5: key = bytes 0..7, iv = bytes 8..15 of MD5 applied `iterations` times.
base::Result<std::pair<DesBlock, DesBlock>> deriveKeyAndIV(std::string_view password,
                                                           std::string_view salt, int iterations);

// PKCS #5 padding: 1..blockSize bytes of that value, a whole block when already aligned.
std::string pkcs5Padding(std::string_view data, int blockSize);

// A fresh salt: the first 8 characters of a new random UUID text.
std::string NewSalt();

}  // namespace common
