#pragma once
// Student login (by phone number), logout and current user under /user/auth.
#include <memory>

#include "modules/system/service/login_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::user::controller {

class AuthController {
 public:
  explicit AuthController(system::service::LoginService service) : service_(service) {}

  void RegisterRoutes(web::RouterGroup& api);

  void Login(web::Context& c);  // a refused login answers 400
  void Logout(web::Context& c);
  void GetUserInfo(web::Context& c);

 private:
  system::service::LoginService service_;
};

std::unique_ptr<AuthController> NewAuthController(db::Database& db,
                                                  const common::SessionStore& sessions);

}  // namespace modules::user::controller
