// Password hashes must agree with any pbeWithMD5AndDES-CBC implementation: stored hashes of
// existing accounts depend on it. The expected texts were computed once, independently, with
// Python's hashlib (PBKDF1-MD5, 1000 rounds) and `openssl enc -des-cbc`.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/password.hpp"

namespace {

struct Vector {
  const char* username;
  const char* password;
  const char* salt;
  const char* hash;
};

TEST(PasswordEncrypt, MatchesIndependentPbes1Computation) {
  const Vector vectors[] = {
      {"", "secret", "1a2b3c4d", "1de515cc7d1ce5ed"},  // empty name: one block of padding
      {"admin", "123456", "RCGTeGiH", "cb362cfeefbf3d8d"},
      {"student", "pass-word", "9f8e7d6c", "a61266d0db135b99"},  // 7 bytes: one block
      {"zhangsan", "pass-word", "9f8e7d6c", "4061e7f675a8cb21bf51fa6ef3032912"},  // 8: two
      {"lisi", "pass-word", "9f8e7d6c", "1b1dcb4bd4e7fd89"},
      {"zhangsan", "pass-word", "", "c4580310de94559394e839541f65c999"},  // empty salt
      {"学生", "密码", "0a1b2c3d", "dc1fb6ffe4213e2f"},                   // UTF-8 bytes
  };
  for (const auto& v : vectors) {
    auto hash = common::Encrypt(v.username, v.password, v.salt);
    ASSERT_TRUE(hash.ok()) << v.username;
    EXPECT_EQ(*hash, v.hash) << "username=" << v.username << " salt=" << v.salt;
  }
}

TEST(PasswordEncrypt, LengthFollowsBlocksAndNamesGiveDistinctHashes) {
  for (std::size_t n : {0u, 5u, 7u, 8u, 9u, 16u}) {
    auto hash = common::Encrypt(std::string(n, 'u'), "pw", "abcdefgh");
    ASSERT_TRUE(hash.ok());
    EXPECT_EQ(hash->size(), 16 * (n / 8 + 1)) << n;
    EXPECT_EQ(hash->find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  auto a = common::Encrypt("alice", "same", "abcdefgh");
  auto b = common::Encrypt("bob", "same", "abcdefgh");
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_NE(*a, *b);
}

TEST(PasswordPadding, AddsOneToEightBytesOfTheirCount) {
  EXPECT_EQ(common::pkcs5Padding("", 8), std::string(8, '\x08'));
  EXPECT_EQ(common::pkcs5Padding("abcdefg", 8), "abcdefg\x01");
  EXPECT_EQ(common::pkcs5Padding("abcdefgh", 8), "abcdefgh" + std::string(8, '\x08'));
  EXPECT_EQ(common::pkcs5Padding("abc", 8), "abc" + std::string(5, '\x05'));
}

TEST(PasswordSalt, IsEightLowercaseHexDigitsAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    const auto salt = common::NewSalt();
    EXPECT_EQ(salt.size(), 8u);
    EXPECT_EQ(salt.find_first_not_of("0123456789abcdef"), std::string::npos) << salt;
    seen.insert(salt);
  }
  EXPECT_EQ(seen.size(), 20u);  // 32 random bits each: a collision here is ~1 in 20 million
}

}  // namespace
