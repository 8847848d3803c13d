// What a new password must be, at the default length and at a configured one.
#include "common/password_policy.hpp"

#include <gtest/gtest.h>

#include "config/config.hpp"

namespace {

TEST(PasswordPolicy, NeedsTheLengthAndTwoKindsOfCharacters) {
  const auto saved = config::AppConfig();
  struct Case {
    std::int64_t minLength;
    const char* password;
    bool fit;
  } const cases[] = {
      {0, "abcd1234", true},        // default 8, letters and digits
      {0, "abc-defg", true},        // letters and a symbol
      {0, "1234-567", true},        // digits and a symbol
      {0, "abcdefgh", false},       // one kind
      {0, "abc123", false},         // too short
      {0, "密码密码密码12", true},  // eight characters, not bytes: CJK counts as "other"
      {12, "abcd1234", false},     {12, "abcd1234-xyz", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    auto cfg = saved;
    cfg.Security.PasswordMinLength = c.minLength;
    config::SetAppConfig(cfg);
    const auto refusal = common::PasswordPolicyRefusal(c.password);
    EXPECT_EQ(!refusal.has_value(), c.fit);
    if (refusal) {
      EXPECT_EQ(*refusal, "密码长度至少" + std::to_string(c.minLength > 0 ? c.minLength : 8) +
                              "位，且包含字母、数字、符号中的两种");
    }
  }
  config::SetAppConfig(saved);
}

}  // namespace
