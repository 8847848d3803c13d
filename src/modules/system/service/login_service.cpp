/*
 * Checks a login and opens a session for it. Both logins find the account first, one by phone and
 * one by user name, then hand it to a shared step that checks status and password, draws a token
 * and stores the session. The account's stored hash covers the user name and salt as well as the
 * password, so each login must choose which name goes into it.
 */
#include "modules/system/service/login_service.hpp"

#include "common/id_utils.hpp"
#include "common/password.hpp"
#include "modules/system/service/password_match.hpp"

namespace modules::system::service {

base::Result<LoginResult> LoginService::Login(const std::string& username,
                                              const std::string& password) const {
  auto account = mapper_.FindByPhone(username);
  if (!account) return base::Fail("用户不存在");
  // Students give their phone; the hash is still made over the stored user name.
  return startSession(*account, account->Username, password);
}

base::Result<LoginResult> LoginService::SysLogin(const std::string& username,
                                                 const std::string& password) const {
  auto account = mapper_.FindByUsername(username);
  if (!account) return base::Fail("用户不存在");
  // The name as typed: a differently cased name may match the row but not its hash.
  return startSession(*account, username, password);
}

// The frozen check comes first, so a frozen account gets that answer whatever password was given.
// A hashing error is answered like a wrong password.
base::Result<LoginResult> LoginService::startSession(const entity::SysUser& account,
                                                     const std::string& hashPlaintext,
                                                     const std::string& password) const {
  if (account.Status == entity::SysUser::kStatusFrozen) return base::Fail("账号已被冻结");
  auto hash = common::Encrypt(hashPlaintext, password, account.Salt);
  if (!hash || !HashMatches(*hash, account.Password)) return base::Fail("用户名或密码错误");

  LoginResult out;
  out.token = common::NewUUID();
  out.user = common::LoginUser{account.ID,    account.Username, account.Realname, account.Avatar,
                               account.Phone, account.Email,    out.token};
  // The token is returned only once its session is stored; otherwise the client would hold a token
  // that no lookup finds.
  if (!sessions_->Save(out.token, out.user)) return base::Fail("登录失败，请重试");
  return out;
}

base::Status LoginService::Logout(const std::string& token) const {
  return sessions_->Remove(token);
}

}  // namespace modules::system::service
