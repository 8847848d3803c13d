#pragma once
// Account administration: listing, creating, changing and deleting accounts and passwords.
#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "db/database.hpp"
#include "modules/system/entity/sys_user.hpp"
#include "modules/system/mapper/sys_user_mapper.hpp"
#include "record/json_value.hpp"

namespace modules::system::service {

class SysUserService {
 public:
  explicit SysUserService(mapper::SysUserMapper mapper) : mapper_(mapper) {}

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
  mapper::SysUserMapper mapper_;
};

SysUserService NewSysUserService(db::Database& db);

}  // namespace modules::system::service
