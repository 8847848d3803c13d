/*
 * Both public handlers are the same guard, told apart only by the path parameter name they pass
 * in. It reads the login user from the request context, then either answers with an error and
 * aborts or calls the next handler.
 */
#include "middleware/admin.hpp"

#include <algorithm>

#include "common/context.hpp"
#include "common/logger.hpp"
#include "common/response.hpp"
#include "config/config.hpp"

namespace middleware {

namespace {

// `self`: the path parameter that may name the caller's own account; empty for none.
web::Handler Guard(std::string selfParam) {
  return [selfParam = std::move(selfParam)](web::Context& c) {
    const auto user = common::GetLoginUser(c);
    if (!user) {
      common::Error(c, 401, "未登录");
      c.abort();
      return;
    }
    // Without the ID test, an empty account ID would equal an empty path parameter and pass as the
    // caller's own.
    const bool self = !selfParam.empty() && !user->ID.empty() && c.param(selfParam) == user->ID;
    if (!self && !IsAdmin(user->Username)) {
      common::Error(c, 403, "无权限");
      c.abort();
      return;
    }
    c.next();
  };
}

}  // namespace

bool IsAdmin(const std::string& username) {
  if (username.empty()) return false;
  const auto& admins = config::AppConfig().Security.Admins;
  // Exact, case-sensitive match: "Admin" does not match an entry "admin".
  return std::find(admins.begin(), admins.end(), username) != admins.end();
}

web::Handler AdminMiddleware() {
  return Guard({});
}

web::Handler AdminOrSelfMiddleware(std::string idParam) {
  return Guard(std::move(idParam));
}

void WarnIfNoAdmins() {
  if (config::AppConfig().Security.Admins.empty())
    common::Warn("security.admins 未配置管理员: 账号管理与招生数据管理接口将拒绝所有请求");
}

}  // namespace middleware
