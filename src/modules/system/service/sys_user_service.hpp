#pragma once
// Accounts and their login sessions. A session is one Redis key per token holding the
// LoginUser snapshot taken at login; it lives 24 hours after its last use.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "common/login_user.hpp"
#include "modules/system/entity/sys_user.hpp"
#include "modules/system/mapper/sys_user_mapper.hpp"
#include "record/json_value.hpp"

namespace modules::system::service {

struct LoginResult {
  entity::LoginUser user;
  std::string token;
};

class SysUserService {
 public:
  explicit SysUserService(mapper::SysUserMapper mapper) : mapper_(mapper) {}

  // ---- sessions ----
  // Student login: `username` carries the phone number.
  base::Result<LoginResult> Login(const std::string& username, const std::string& password) const;
  // Administrator login by user name.
  base::Result<LoginResult> SysLogin(const std::string& username,
                                     const std::string& password) const;
  base::Status Logout(const std::string& token) const;
  // Resolves a token (without "Bearer ") and renews its session to 24 hours.
  base::Result<entity::LoginUser> GetLoginUser(const std::string& token) const;

  // ---- administration ----
  base::Result<mapper::SysUserPage> List(long long page, long long size) const;
  base::Result<entity::SysUser> GetByID(const std::string& id) const;
  // `user.Password` holds the initial password in clear; it is replaced by its hash, with a new
  // id and salt, status 1, del_flag 0 and the creation time.
  base::Status Create(entity::SysUser& user) const;
  // Replaces every column but password and salt (inserting when the id is new).
  base::Status Update(entity::SysUser& user) const;
  base::Status UpdateFields(const std::string& id, const record::JsonObject& fields) const;
  base::Status Delete(const std::string& id) const;
  // Knowledge of the old password is the condition; the salt is kept.
  base::Status UpdatePassword(const std::string& id, const std::string& oldPassword,
                              const std::string& newPassword) const;

 private:
  base::Result<LoginResult> startSession(const entity::SysUser& account,
                                         const std::string& hashPlaintext,
                                         const std::string& password) const;
  base::Status saveLoginUser(const std::string& token, const entity::LoginUser& user) const;
  static std::string generateToken();

  mapper::SysUserMapper mapper_;
};

SysUserService NewSysUserService();

}  // namespace modules::system::service
