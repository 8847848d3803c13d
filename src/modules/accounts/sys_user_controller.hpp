#pragma once
// Account administration under /sys-users, for administrators; a user may change its own
// password.
#include <memory>
#include <string>

#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_service.hpp"
#include "record/description.hpp"
#include "web/context.hpp"
#include "web/engine.hpp"

namespace modules::accounts {

// Create body: the account's JSON members plus "password", the initial password (read here,
// never written back in any answer).
struct CreateSysUserRequest : accounts::SysUser {
  std::string InitialPassword;

  static const record::Description<CreateSysUserRequest>& Describe();
};

// The replace body: the account, and a new password in clear (required with a new user name).
struct ReplaceSysUserRequest : accounts::SysUser {
  std::string NewPassword;

  static const record::Description<ReplaceSysUserRequest>& Describe();
};

struct ResetPasswordRequest {
  std::string NewPassword;

  static const record::Description<ResetPasswordRequest>& Describe();
};

struct UpdatePasswordRequest {
  std::string OldPassword;
  std::string NewPassword;

  static const record::Description<UpdatePasswordRequest>& Describe();
};

class SysUserController {
 public:
  explicit SysUserController(accounts::SysUserService service) : service_(service) {}

  // The routes under /sys-users with their administrator check.
  void RegisterRoutes(web::RouterGroup& api);

  void List(web::Context& c);
  void GetByID(web::Context& c);
  void Create(web::Context& c);
  void Update(web::Context& c);
  void UpdateFields(web::Context& c);
  void Delete(web::Context& c);
  void ResetPassword(web::Context& c);
  void UpdatePassword(web::Context& c);

 private:
  accounts::SysUserService service_;
};

// Account changes end sessions in `sessions` (which must outlive the controller).
std::unique_ptr<SysUserController> NewSysUserController(db::Database& db,
                                                        const common::SessionStore& sessions);

}  // namespace modules::accounts
