#pragma once
// What a new password must be: security.password_min_length characters (8 by default) and two
// of letters, digits and other characters. Stored passwords are never checked again.
#include <optional>
#include <string>
#include <string_view>

namespace common {

// The refusal to show ("密码长度至少8位，且包含字母、数字、符号中的两种"), or nullopt when the
// password is fit.
std::optional<std::string> PasswordPolicyRefusal(std::string_view password);

}  // namespace common
