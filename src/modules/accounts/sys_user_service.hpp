#pragma once
// Account administration: listing, creating, changing and deleting accounts and passwords.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "common/session_store.hpp"
#include "db/database.hpp"
#include "modules/accounts/sys_user.hpp"
#include "modules/accounts/sys_user_mapper.hpp"
#include "record/json_value.hpp"

namespace modules::accounts {

// The answer text of a change that was stored but whose sessions could not be ended (the
// session store is unavailable); the cause goes to the log.
inline constexpr std::string_view kSessionsNotRevoked = "服务暂不可用，请稍后再试";
// Rights follow the user name, so no two live accounts may share one; and the stored hash covers
// the name, so a new name needs a new password.
inline constexpr std::string_view kUsernameTaken = "用户名已存在";
inline constexpr std::string_view kRenameNeedsPassword = "修改用户名需要同时设置新密码";

// Changes that end sessions: a new password (or salt) ends every session of the account but
// the caller's own (`callerToken`); a deletion or freeze ends all of them.
class SysUserService {
 public:
  SysUserService(accounts::SysUserMapper mapper, const common::SessionStore& sessions)
      : mapper_(mapper), sessions_(&sessions) {}

  base::Result<accounts::SysUserPage> List(long long page, long long size,
                                           const std::string& keyword = {}) const;
  base::Result<accounts::SysUser> GetByID(const std::string& id) const;
  // `user.Password` holds the initial password in clear; it is replaced by its hash, with a new
  // id and salt, status 1, del_flag 0 and the creation time.
  base::Status Create(accounts::SysUser& user) const;
  // Replaces every column but password and salt (inserting when the id is new); a new user name
  // needs `newPassword` (in clear), which is then stored hashed under it. A new user name or
  // phone ends every session of the account.
  base::Status Update(accounts::SysUser& user, const std::string& newPassword = {}) const;
  // Sets the given columns. A `password` is given in clear and stored hashed; a new `username`
  // needs one. A new user name or phone ends every session of the account, a new password (or
  // salt) every session but the caller's.
  base::Status UpdateFields(const std::string& id, record::JsonObject fields,
                            const std::string& callerToken = {}) const;
  base::Status Delete(const std::string& id) const;
  // Knowledge of the old password is the condition; the salt is kept.
  base::Status UpdatePassword(const std::string& id, const std::string& oldPassword,
                              const std::string& newPassword,
                              const std::string& callerToken = {}) const;

  // An administrator's reset of a forgotten password: no old password asked; every session of
  // the account ends. NotFound "用户不存在" for an unknown or deleted account.
  base::Status ResetPassword(const std::string& id, const std::string& newPassword) const;

 private:
  // Ends the account's sessions (but `keepToken`'s); a failure is logged and reported as
  // kSessionsNotRevoked.
  base::Status revoke(const std::string& id, const std::string& keepToken) const;
  // Ends every session when the stored account is deleted or frozen (or cannot be read).
  base::Status revokeIfLocked(const std::string& id) const;
  // Invalid kUsernameTaken when another live account has the name.
  base::Status refuseTakenName(const std::string& username, const std::string& id) const;

  accounts::SysUserMapper mapper_;
  const common::SessionStore* sessions_;
};

SysUserService NewSysUserService(db::Database& db, const common::SessionStore& sessions);

}  // namespace modules::accounts
