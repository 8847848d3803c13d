#include "modules/system/service/sys_user_service.hpp"

#include <chrono>

#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/password.hpp"
#include "config/connections.hpp"
#include "record/codec.hpp"
#include "web/middleware.hpp"

namespace modules::system::service {

namespace {

constexpr std::string_view kTokenKeyPrefix = "login:token:";
constexpr std::chrono::seconds kSessionTTL{24 * 60 * 60};
constexpr std::int64_t kStatusNormal = 1;

std::string TokenKey(const std::string& token) {
  return std::string(kTokenKeyPrefix) + token;
}

// The hashing failure of account administration: logged to the process log, reported with a
// hint for the client.
base::Error HashFailure(const base::Error& error) {
  common::ProcessLog("密码加密失败: " + error.message);
  return base::Fail("密码加密失败: " + error.message + ",请联系管理员");
}

}  // namespace

// ---- sessions ----

base::Result<LoginResult> SysUserService::Login(const std::string& username,
                                                const std::string& password) const {
  auto account = mapper_.FindByPhone(username);
  if (!account) return base::Fail("用户不存在");
  // Students give their phone; the hash is still made over the stored user name.
  return startSession(*account, account->Username, password);
}

base::Result<LoginResult> SysUserService::SysLogin(const std::string& username,
                                                   const std::string& password) const {
  auto account = mapper_.FindByUsername(username);
  if (!account) return base::Fail("用户不存在");
  // The name as typed: a differently cased name may match the row but not its hash.
  return startSession(*account, username, password);
}

base::Result<LoginResult> SysUserService::startSession(const entity::SysUser& account,
                                                       const std::string& hashPlaintext,
                                                       const std::string& password) const {
  if (account.Status == entity::SysUser::kStatusFrozen) return base::Fail("账号已被冻结");
  auto hash = common::Encrypt(hashPlaintext, password, account.Salt);
  if (!hash || !web::ConstantTimeEquals(*hash, account.Password))
    return base::Fail("用户名或密码错误");

  LoginResult out;
  out.token = generateToken();
  out.user = entity::LoginUser{account.ID,    account.Username, account.Realname, account.Avatar,
                               account.Phone, account.Email,    out.token};
  if (!saveLoginUser(out.token, out.user)) return base::Fail("登录失败，请重试");
  return out;
}

base::Status SysUserService::Logout(const std::string& token) const {
  return config::RDB().del(TokenKey(token));
}

base::Result<entity::LoginUser> SysUserService::GetLoginUser(const std::string& token) const {
  const std::string key = TokenKey(token);
  auto text = config::RDB().get(key);
  if (!text || !text->has_value()) return base::Fail("未登录或登录已过期");
  auto json = record::ParseJson(**text);
  entity::LoginUser user;
  if (!json || !record::FromJson(*json, user)) return base::Fail("登录信息异常");
  (void)config::RDB().expire(key, kSessionTTL);  // a failed renewal only shortens the session
  return user;
}

base::Status SysUserService::saveLoginUser(const std::string& token,
                                           const entity::LoginUser& user) const {
  return config::RDB().set(TokenKey(token), record::ToJson(user), kSessionTTL);
}

std::string SysUserService::generateToken() {
  return common::NewUUID();
}

// ---- administration ----

base::Result<mapper::SysUserPage> SysUserService::List(long long page, long long size) const {
  return mapper_.FindAll(page, size);
}

base::Result<entity::SysUser> SysUserService::GetByID(const std::string& id) const {
  return mapper_.FindByID(id);
}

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

base::Status SysUserService::UpdatePassword(const std::string& id, const std::string& oldPassword,
                                            const std::string& newPassword) const {
  auto account = mapper_.FindByID(id);
  if (!account) return base::Fail("用户不存在");
  auto oldHash = common::Encrypt(account->Username, oldPassword, account->Salt);
  if (!oldHash) return HashFailure(oldHash.error());
  if (!web::ConstantTimeEquals(*oldHash, account->Password)) return base::Fail("原密码错误");
  auto newHash = common::Encrypt(account->Username, newPassword, account->Salt);
  if (!newHash) return HashFailure(newHash.error());
  return mapper_.UpdateFields(id, {{"password", record::JsonValue(std::move(*newHash))}});
}

SysUserService NewSysUserService() {
  return SysUserService(mapper::NewSysUserMapper());
}

}  // namespace modules::system::service
