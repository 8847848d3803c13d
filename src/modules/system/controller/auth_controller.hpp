#pragma once
// Administrator login, logout and current user under /sys/auth.
#include <memory>

#include "modules/system/service/sys_user_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::system::controller {

class AuthController {
 public:
  explicit AuthController(service::SysUserService service) : service_(service) {}

  void RegisterRoutes(web::RouterGroup& api);

  void SysLogin(web::Context& c);  // a refused login answers 401
  void Logout(web::Context& c);
  void GetUserInfo(web::Context& c);

 private:
  service::SysUserService service_;
};

std::unique_ptr<AuthController> NewAuthController();

}  // namespace modules::system::controller
