#include "middleware/auth.hpp"

#include <algorithm>
#include <array>

#include "common/context.hpp"
#include "common/response.hpp"

namespace middleware {

namespace {

constexpr std::array<std::string_view, 2> kOpenPaths = {"/api/sys/auth/login",
                                                        "/api/user/auth/login"};
constexpr std::string_view kBearerPrefix = "Bearer ";

}  // namespace

std::string BearerToken(std::string_view authorization) {
  if (authorization.starts_with(kBearerPrefix)) authorization.remove_prefix(kBearerPrefix.size());
  return std::string(authorization);
}

web::Handler AuthMiddleware(const common::SessionStore& sessions) {
  return [&sessions](web::Context& c) {
    // Whole paths only: a route that merely starts like a login route is not open.
    if (std::find(kOpenPaths.begin(), kOpenPaths.end(), c.path()) != kOpenPaths.end()) {
      c.next();
      return;
    }
    const std::string header = c.header("Authorization");
    if (header.empty()) {
      common::Error(c, 401, "未登录");
      c.abort();
      return;
    }
    auto user = sessions.Find(BearerToken(header));
    if (!user) {
      // 503 when the store could not be asked: a valid token must not be dropped for that.
      common::Error(c, 401, "登录已失效，请重新登录", user.error());
      c.abort();
      return;
    }
    c.set(common::kLoginUserKey, std::move(*user));
    c.next();
  };
}

}  // namespace middleware
