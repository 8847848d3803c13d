#pragma once
// Administrator rights: a session whose user name is listed in security.admins is an
// administrator. Attach to a route group behind AuthMiddleware, e.g.
//   auto users = api.group("/sys-users", {middleware::AdminMiddleware()});
// Everyone else is answered 403 {"code":403,"message":"无权限","data":null} and the chain stops;
// a request without a login user (not behind the guard) gets 401 "未登录".
#include <string>

#include "web/context.hpp"

namespace middleware {

// Lets administrators through.
web::Handler AdminMiddleware();

// Lets administrators through, and also a caller acting on its own account: the path parameter
// `idParam` equals the caller's account id (a user changing its own password).
web::Handler AdminOrSelfMiddleware(std::string idParam = "id");

// True when the user name is in security.admins.
bool IsAdmin(const std::string& username);

// Start-up check: an empty security.admins leaves every administration route refusing
// everyone; say so in the log.
void WarnIfNoAdmins();

}  // namespace middleware
