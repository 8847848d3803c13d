#pragma once
// The authentication guard of the /api group: routes declared open (the two logins) pass
// freely, every other route needs a token that resolves to a session; its LoginUser goes into
// the request context (read back with common::GetLoginUser).
#include <string>
#include <string_view>

#include "common/session_store.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace middleware {

// The token of an "Authorization" header: the text after "Bearer " (exactly this case, one
// space) when it starts so, else the whole header.
std::string BearerToken(std::string_view authorization);

// Builds the guard over the session store (which must outlive it); 401 "未登录" without a
// header, 401 "登录已失效，请重新登录" when the token resolves to no session, 503 when the
// session store is unavailable.
web::Handler AuthMiddleware(const common::SessionStore& sessions);

// The guard's verdict before a body is read (web::ContinueScreen, for "Expect: 100-continue"):
// false for a route under `apiPrefix` that is not open when the request has no token or one that
// resolves to no session (or the store cannot be asked), so the guard refuses it without its body.
web::ContinueScreen SessionContinueScreen(const common::SessionStore& sessions,
                                          std::string apiPrefix);

// The guard's part of web::Engine::WaitScreen: true when it will not wait for the request (an
// open route, or a token whose session the store remembers); false outside `apiPrefix`.
web::Engine::WaitScreen SessionWaitScreen(const common::SessionStore& sessions,
                                          std::string apiPrefix);

}  // namespace middleware
