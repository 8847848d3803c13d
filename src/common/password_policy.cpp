/*
 * Checks a new password in one pass over its bytes, counting UTF-8 characters and noting which
 * kinds occur, then compares both with the configured minimum.
 */
#include "common/password_policy.hpp"

#include <cstddef>
#include <cstdint>

#include "config/config.hpp"

namespace common {

std::optional<std::string> PasswordPolicyRefusal(std::string_view password) {
  const std::int64_t configured = config::AppConfig().Security.PasswordMinLength;
  // Testing for a positive value before the cast keeps a negative setting from turning into a huge
  // unsigned minimum.
  const std::size_t minLength = configured > 0 ? static_cast<std::size_t>(configured) : 8;
  std::size_t characters = 0;
  bool letter = false, digit = false, other = false;
  for (const char ch : password) {
    const auto byte = static_cast<unsigned char>(ch);
    if ((byte & 0xC0) == 0x80) continue;  // inside a UTF-8 sequence: counted with its lead byte
    ++characters;
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
      letter = true;
    } else if (byte >= '0' && byte <= '9') {
      digit = true;
    } else {
      // Lead bytes of non-ASCII characters land here too, so "é" counts as a symbol rather than a
      // letter.
      other = true;
    }
  }
  const int kinds = int{letter} + int{digit} + int{other};
  if (characters >= minLength && kinds >= 2) return std::nullopt;
  return "密码长度至少" + std::to_string(minLength) + "位，且包含字母、数字、符号中的两种";
}

}  // namespace common
