#pragma once
// Access to the logged-in user that the authentication guard put into the request context.
#include <optional>
#include <string>

#include "common/login_user.hpp"
#include "web/context.hpp"

namespace common {

inline constexpr const char* kLoginUserKey = "loginUser";

std::optional<LoginUser> GetLoginUser(const web::Context& c);
std::string GetLoginUserID(const web::Context& c);

}  // namespace common
