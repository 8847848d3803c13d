/*
 * Administers accounts on top of the mapper, adding what the table layer does not do: ids, salts,
 * password hashes and timestamps. Listing, lookup, partial update and deletion pass straight
 * through. Creating an account and changing a password both hash the user name, password and salt
 * together, the same inputs a login uses.
 */
#include "modules/system/service/sys_user_service.hpp"

#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/password.hpp"
#include "modules/system/service/password_match.hpp"

namespace modules::system::service {

namespace {

constexpr std::int64_t kStatusNormal = 1;

// The hashing failure of account administration: logged to the process log, reported with a
// hint for the client.
base::Error HashFailure(const base::Error& error) {
  common::ProcessLog("密码加密失败: " + error.message);
  return base::Fail("密码加密失败: " + error.message + ",请联系管理员");
}

}  // namespace

base::Result<mapper::SysUserPage> SysUserService::List(long long page, long long size) const {
  return mapper_.FindAll(page, size);
}

base::Result<entity::SysUser> SysUserService::GetByID(const std::string& id) const {
  return mapper_.FindByID(id);
}

// The salt must be drawn before hashing, because the hash depends on it. `user` is changed in
// place, so after a failed insert its Password already holds the hash; the clear password must be
// set again before a retry.
base::Status SysUserService::Create(entity::SysUser& user) const {
  user.ID = common::NewUUID();
  user.Salt = common::NewSalt();
  auto hash = common::Encrypt(user.Username, user.Password, user.Salt);
  if (!hash) return HashFailure(hash.error());
  user.Password = std::move(*hash);
  user.DelFlag = 0;
  user.Status = kStatusNormal;
  user.CreateTime = record::Time::Now();
  return mapper_.Create(user);
}

// The caller's record receives the new update time as well.
base::Status SysUserService::Update(entity::SysUser& user) const {
  user.UpdateTime = record::Time::Now();
  return mapper_.Update(user);
}

base::Status SysUserService::UpdateFields(const std::string& id,
                                          const record::JsonObject& fields) const {
  return mapper_.UpdateFields(id, fields);
}

base::Status SysUserService::Delete(const std::string& id) const {
  return mapper_.Delete(id);
}

// Both hashes use the stored user name and the existing salt, so only the password column has to
// change. The old hash is compared before the new one is made, and a mismatch leaves the account
// untouched. Writing through UpdateFields also binds the new hash as a secret.
base::Status SysUserService::UpdatePassword(const std::string& id, const std::string& oldPassword,
                                            const std::string& newPassword) const {
  auto account = mapper_.FindByID(id);
  if (!account) return base::Fail("用户不存在");
  auto oldHash = common::Encrypt(account->Username, oldPassword, account->Salt);
  if (!oldHash) return HashFailure(oldHash.error());
  if (!HashMatches(*oldHash, account->Password)) return base::Fail("原密码错误");
  auto newHash = common::Encrypt(account->Username, newPassword, account->Salt);
  if (!newHash) return HashFailure(newHash.error());
  return mapper_.UpdateFields(id, {{"password", record::JsonValue(std::move(*newHash))}});
}

SysUserService NewSysUserService(db::Database& db) {
  return SysUserService(mapper::NewSysUserMapper(db));
}

}  // namespace modules::system::service
