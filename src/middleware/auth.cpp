/*
 * Decides whether a request may use the API, at three moments: before its body is read, when
 * choosing whether it may run without waiting, and as a handler in the chain. All three take the
 * token through BearerToken and the openness of a route from its declaration, so their verdicts
 * rest on the same facts. They hold the session store by reference.
 */
#include "middleware/auth.hpp"

#include <boost/beast/core/string.hpp>

#include "common/context.hpp"
#include "common/response.hpp"
#include "web/route_doc.hpp"

namespace middleware {

namespace {

constexpr std::string_view kBearerPrefix = "Bearer ";

// Only a route declared open is; anything else (a route without a declaration, a context no
// route matched) needs a session.
bool IsOpen(const web::Context& c) {
  // A null route counts as closed, so a missing match ends in a refusal rather than a free pass.
  const web::RouteInfo* route = c.route();
  return route != nullptr && !route->doc.secured;
}

}  // namespace

std::string BearerToken(std::string_view authorization) {
  if (authorization.starts_with(kBearerPrefix)) authorization.remove_prefix(kBearerPrefix.size());
  return std::string(authorization);
}

web::Handler AuthMiddleware(const common::SessionStore& sessions) {
  return [&sessions](web::Context& c) {
    if (IsOpen(c)) {
      c.next();
      return;
    }
    const std::string header = c.header("Authorization");
    if (header.empty()) {
      common::Error(c, 401, "未登录");
      // Without the abort the handlers behind the guard would still run after the error was
      // written.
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
    // Must precede next(), since the handlers called there read the user from the context.
    c.set(common::kLoginUserKey, std::move(*user));
    c.next();
  };
}

web::ContinueScreen SessionContinueScreen(const common::SessionStore& sessions,
                                          std::string apiPrefix) {
  return [&sessions, prefix = std::move(apiPrefix)](const web::Request& request,
                                                    const web::RouteInfo& route) {
    // True means this screen has no objection, which outside the prefix is all it can say.
    if (!route.path.starts_with(prefix) || !route.doc.secured) return true;
    // Header names are case-insensitive in HTTP, hence iequals. An empty value is passed over, as
    // the guard treats it like a missing header.
    for (const auto& [name, value] : request.headers)
      if (boost::beast::iequals(name, "Authorization") && !value.empty())
        return sessions.Find(BearerToken(value)).ok();
    return false;
  };
}

web::Engine::WaitScreen SessionWaitScreen(const common::SessionStore& sessions,
                                          std::string apiPrefix) {
  return [&sessions, prefix = std::move(apiPrefix)](const web::Request& request,
                                                    const web::RouteInfo& route) {
    if (!route.path.starts_with(prefix)) return false;
    if (!route.doc.secured) return true;
    for (const auto& [name, value] : request.headers)
      if (boost::beast::iequals(name, "Authorization") && !value.empty())
        return sessions.Remembered(BearerToken(value));
    return true;  // refused without a look-up
  };
}

}  // namespace middleware
