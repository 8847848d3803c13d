#pragma once
// Administrator login, logout and current user under /sys/auth.
#include <memory>

#include "modules/accounts/login_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::accounts {

class AuthController {
 public:
  explicit AuthController(accounts::LoginService service) : service_(service) {}

  void RegisterRoutes(web::RouterGroup& api);

  void SysLogin(web::Context& c);  // a refused login answers 401
  void Logout(web::Context& c);
  void GetUserInfo(web::Context& c);

 private:
  accounts::LoginService service_;
};

std::unique_ptr<AuthController> NewAuthController(db::Database& db,
                                                  const common::SessionStore& sessions);

}  // namespace modules::accounts
