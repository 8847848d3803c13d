#pragma once
// Logging in and out: a login checks the account's password and opens a session under a fresh
// token in the session store; a logout removes it.
#include <string>

#include "base/result.hpp"
#include "common/login_user.hpp"
#include "common/session_store.hpp"
#include "modules/system/entity/sys_user.hpp"
#include "modules/system/mapper/sys_user_mapper.hpp"

namespace modules::system::service {

struct LoginResult {
  common::LoginUser user;
  std::string token;
};

class LoginService {
 public:
  LoginService(mapper::SysUserMapper mapper, const common::SessionStore& sessions)
      : mapper_(mapper), sessions_(&sessions) {}

  // Student login: `username` carries the phone number.
  base::Result<LoginResult> Login(const std::string& username, const std::string& password) const;
  // Administrator login by user name.
  base::Result<LoginResult> SysLogin(const std::string& username,
                                     const std::string& password) const;
  base::Status Logout(const std::string& token) const;

 private:
  base::Result<LoginResult> startSession(const entity::SysUser& account,
                                         const std::string& hashPlaintext,
                                         const std::string& password) const;

  mapper::SysUserMapper mapper_;
  const common::SessionStore* sessions_;
};

}  // namespace modules::system::service
