/*
 * Reads the logged-in user out of the request context, returning a copy.
 */
#include "common/context.hpp"

#include <any>

namespace common {

std::optional<LoginUser> GetLoginUser(const web::Context& c) {
  const std::any* value = c.get(kLoginUserKey);
  if (value == nullptr) return std::nullopt;
  // The pointer form of any_cast yields null for another stored type instead of throwing.
  const auto* user = std::any_cast<LoginUser>(value);
  if (user == nullptr) return std::nullopt;
  return *user;
}

std::string GetLoginUserID(const web::Context& c) {
  const auto user = GetLoginUser(c);
  return user ? user->ID : std::string();
}

}  // namespace common
