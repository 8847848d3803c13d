#pragma once
// Student login (by phone number), logout and current user under /user/auth.
#include <memory>

#include "modules/accounts/login_service.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::accounts {

class StudentAuthController {
 public:
  explicit StudentAuthController(accounts::LoginService service) : service_(service) {}

  void RegisterRoutes(web::RouterGroup& api);

  void Login(web::Context& c);  // a refused login answers 400
  void Logout(web::Context& c);
  void GetUserInfo(web::Context& c);

 private:
  accounts::LoginService service_;
};

std::unique_ptr<StudentAuthController> NewStudentAuthController(
    db::Database& db, const common::SessionStore& sessions);

}  // namespace modules::accounts
