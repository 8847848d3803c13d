#pragma once
// The stored form of passwords. The tables have always held the PBE hash of the user name
// (common/password.hpp); with security.password_scheme: argon2id new and changed passwords are
// stored as libsodium's Argon2id string ("$argon2id$v=19$m=...") and an old PBE hash is replaced
// at the account's next successful login. Either form is verified whatever the setting.
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace common {

// The stored form of a new password of the account `username` with `salt`.
base::Result<std::string> HashNewPassword(std::string_view username, std::string_view password,
                                          std::string_view salt);

// Whether `password` is the one `stored` was made from (in constant time for the PBE form).
bool PasswordMatches(std::string_view username, std::string_view password, std::string_view salt,
                     std::string_view stored);

// Whether a stored form that has just matched should be made again under the configured scheme.
bool WantsRehash(std::string_view stored);

}  // namespace common
