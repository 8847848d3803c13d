#include "modules/accounts/login_service.hpp"

#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/password_scheme.hpp"

namespace modules::accounts {

namespace {

// A database that cannot be asked says nothing about the account.
base::Error AccountLookupFailure(const base::Error& error) {
  return error.unavailable() ? error : base::Fail("用户不存在");
}

}  // namespace

base::Result<LoginResult> LoginService::Login(const std::string& username,
                                              const std::string& password) const {
  auto account = mapper_.FindByPhone(username);
  if (!account) return AccountLookupFailure(account.error());
  // Students give their phone; the hash is still made over the stored user name.
  return startSession(*account, account->Username, password);
}

base::Result<LoginResult> LoginService::SysLogin(const std::string& username,
                                                 const std::string& password) const {
  auto account = mapper_.FindByUsername(username);
  if (!account) return AccountLookupFailure(account.error());
  // The name as typed: a differently cased name may match the row but not its hash.
  return startSession(*account, username, password);
}

base::Result<LoginResult> LoginService::startSession(const accounts::SysUser& account,
                                                     const std::string& hashPlaintext,
                                                     const std::string& password) const {
  // Checked before the password: with the session store down, right and wrong passwords must
  // get the same answer.
  if (auto st = sessions_->CheckReachable(); !st) return st.error();
  if (account.Status == accounts::SysUser::kStatusFrozen) return base::Fail("账号已被冻结");
  if (!common::PasswordMatches(hashPlaintext, password, account.Salt, account.Password))
    return base::Fail("用户名或密码错误");
  // The moment the password is known in clear: an older stored form is made again under the
  // configured scheme. A failure only leaves the old form, which still works.
  if (common::WantsRehash(account.Password)) {
    if (auto hash = common::HashNewPassword(account.Username, password, account.Salt); hash) {
      if (auto st = mapper_.UpdateFields(account.ID, {{"password", record::JsonValue(*hash)}}); !st)
        common::LogError("登录时更新密码存储形式失败: {}: {}", account.ID, st.error().message);
    }
  }

  LoginResult out;
  out.token = common::NewUUID();
  out.user = common::LoginUser{account.ID,    account.Username, account.Realname, account.Avatar,
                               account.Phone, account.Email,    out.token};
  if (auto st = sessions_->Save(out.token, out.user); !st)
    return st.error().unavailable() ? st.error() : base::Fail("登录失败，请重试");
  return out;
}

base::Status LoginService::Logout(const std::string& token) const {
  return sessions_->Remove(token);
}

}  // namespace modules::accounts
