#pragma once
// Logging in and out: a login checks the account's password and opens a session under a fresh
// token in the session store; a logout removes it.
#include <string>

#include "base/result.hpp"
#include "common/login_user.hpp"
#include "common/session_store.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_mapper.hpp"

namespace modules::accounts {

struct LoginResult {
  common::LoginUser user;
  std::string token;
};

class LoginService {
 public:
  LoginService(accounts::SysUserMapper mapper, const common::SessionStore& sessions)
      : mapper_(mapper), sessions_(&sessions) {}

  // Student login: `username` carries the phone number.
  base::Result<LoginResult> Login(const std::string& username, const std::string& password) const;
  // Administrator login by user name.
  base::Result<LoginResult> SysLogin(const std::string& username,
                                     const std::string& password) const;
  base::Status Logout(const std::string& token) const;

 private:
  base::Result<LoginResult> startSession(const accounts::SysUser& account,
                                         const std::string& hashPlaintext,
                                         const std::string& password) const;

  accounts::SysUserMapper mapper_;
  const common::SessionStore* sessions_;
};

}  // namespace modules::accounts
