/*
 * Carries out account administration over the account mapper and a session store. Where a change
 * is checked or hashed, this happens before the write, so a refusal leaves the stored row as it
 * was. Sessions are ended only after the write, and nothing is rolled back then: an error from
 * that last step means the change is stored but old sessions may live on. The helpers in the
 * unnamed namespace inspect the column map of a partial update, matching its keys without regard
 * to case.
 */
#include "modules/accounts/sys_user_service.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/password.hpp"
#include "common/password_scheme.hpp"

namespace modules::accounts {

namespace {

constexpr std::int64_t kStatusNormal = 1;

// The hashing failure of account administration: logged to the process log, reported with a
// hint for the client.
base::Error HashFailure(const base::Error& error) {
  common::ProcessLog("密码加密失败: " + error.message);
  return base::Fail("密码加密失败: " + error.message + ",请联系管理员");
}

// Column names compare without regard to case, as MySQL compares them.
bool SameColumn(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from `b`
  // as `a` has. The casts matter too: std::tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool SetsCredentials(const record::JsonObject& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const auto& field) {
    return SameColumn(field.first, "password") || SameColumn(field.first, "salt");
  });
}

// The value given for `column`, when it is given as text.
const record::JsonValue* FieldOf(const record::JsonObject& fields, std::string_view column) {
  // The first matching key wins, whatever type its value has. The pointer leads into `fields` and
  // is good only as long as that object is.
  for (const auto& field : fields)
    if (SameColumn(field.first, column)) return &field.second;
  return nullptr;
}

// A missing column and a value that is not a string both give nullopt; an empty string counts as
// given.
std::optional<std::string> TextOf(const record::JsonObject& fields, std::string_view column) {
  const auto* value = FieldOf(fields, column);
  if (value == nullptr || !value->isString()) return std::nullopt;
  return value->asString();
}

bool SetsLockColumns(const record::JsonObject& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const auto& field) {
    return SameColumn(field.first, "status") || SameColumn(field.first, "del_flag");
  });
}

}  // namespace

base::Result<accounts::SysUserPage> SysUserService::List(long long page, long long size,
                                                         const std::string& keyword) const {
  return mapper_.FindAll(page, size, keyword);
}

base::Result<accounts::SysUser> SysUserService::GetByID(const std::string& id) const {
  return mapper_.FindByID(id);
}

// `id` is the account left out of the search, so an update that keeps its name does not collide
// with itself. Create passes an empty id, having no account to leave out. A failed query stops the
// change as well.
base::Status SysUserService::refuseTakenName(const std::string& username,
                                             const std::string& id) const {
  auto taken = mapper_.UsernameTaken(username, id);
  if (!taken) return taken.error();
  if (*taken) return base::Invalid(std::string(kUsernameTaken));
  return {};
}

base::Status SysUserService::Create(accounts::SysUser& user) const {
  if (auto st = refuseTakenName(user.Username, {}); !st) return st;
  user.ID = common::NewUUID();
  user.Salt = common::NewSalt();
  // The salt must be set before this call, since the hash is made from name, password and salt
  // together. `user.Password` stays in clear until the hash has succeeded.
  auto hash = common::HashNewPassword(user.Username, user.Password, user.Salt);
  if (!hash) return HashFailure(hash.error());
  user.Password = std::move(*hash);
  user.DelFlag = 0;
  user.Status = kStatusNormal;
  user.CreateTime = record::Time::Now();
  return mapper_.Create(user);
}

base::Status SysUserService::Update(accounts::SysUser& user, const std::string& newPassword) const {
  if (auto st = refuseTakenName(user.Username, user.ID); !st) return st;
  const auto stored = mapper_.FindByID(user.ID);  // absent: the replace creates the account
  // The comparison is exact, so going from "anna" to "Anna" is a rename and needs a password too.
  // Without a stored account nothing counts as renamed.
  const bool renamed = stored && stored->Username != user.Username;
  if (renamed && newPassword.empty()) return base::Invalid(std::string(kRenameNeedsPassword));
  user.UpdateTime = record::Time::Now();
  if (!newPassword.empty()) {
    // An existing salt is kept; a fresh one is made only for an account that is not found or has
    // an empty salt.
    user.Salt = stored && !stored->Salt.empty() ? stored->Salt : common::NewSalt();
    auto hash = common::HashNewPassword(user.Username, newPassword, user.Salt);
    if (!hash) return HashFailure(hash.error());
    user.Password = std::move(*hash);
    if (auto st = mapper_.UpdateWithCredentials(user); !st) return st;
  } else if (auto st = mapper_.Update(user); !st) {
    return st;
  }
  // A token names its account's old name and phone: none of them may go on.
  if (stored && (renamed || stored->Phone != user.Phone || !newPassword.empty()))
    return revoke(user.ID, {});
  // Reached when no stored account was found, or when name, phone and password all stay the same.
  // A change of status alone to frozen therefore ends the sessions here.
  return revokeIfLocked(user.ID);
}

base::Status SysUserService::UpdateFields(const std::string& id, record::JsonObject fields,
                                          const std::string& callerToken) const {
  const auto stored = mapper_.FindByID(id);
  const auto newName = TextOf(fields, "username");
  const bool renamed = stored && newName && *newName != stored->Username;
  if (renamed) {
    if (auto st = refuseTakenName(*newName, id); !st) return st;
    // Only the presence of the key is checked here; its type and emptiness are checked below,
    // before hashing.
    if (FieldOf(fields, "password") == nullptr)
      return base::Invalid(std::string(kRenameNeedsPassword));
  }
  // A password is given in clear; what is stored is its hash under the account's (new) name.
  if (auto* password = FieldOf(fields, "password"); password != nullptr && stored) {
    if (!password->isString() || password->asString().empty())
      return base::Invalid("参数错误: password");
    // A text salt in the same map is stored by the same statement, so the hash must be made with
    // it: with salt "s2" given, "s2" is used and not the stored one.
    const std::string salt = TextOf(fields, "salt").value_or(stored->Salt);
    auto hash =
        common::HashNewPassword(newName.value_or(stored->Username), password->asString(), salt);
    if (!hash) return HashFailure(hash.error());
    // The clear text is replaced inside this function's own copy of the map, before the mapper
    // sees it. The keys are walked again because FieldOf gives read-only access.
    for (auto& field : fields)
      if (SameColumn(field.first, "password")) field.second = record::JsonValue(std::move(*hash));
  }
  if (auto st = mapper_.UpdateFields(id, fields); !st) return st;
  const auto newPhone = TextOf(fields, "phone");
  // `stored` was read before the write and so still holds the old name and phone. This test comes
  // first because it spares no session: a new phone together with a new password ends the caller's
  // session too.
  if (renamed || (stored && newPhone && *newPhone != stored->Phone)) return revoke(id, {});
  if (SetsCredentials(fields)) {
    // Success does not return yet, as the same map may also freeze the account; the check below
    // then ends the caller's session as well.
    if (auto st = revoke(id, callerToken); !st) return st;
  }
  // The stored row tells, whatever form the new value took ("2", 2.0, ...).
  if (SetsLockColumns(fields)) return revokeIfLocked(id);
  return {};
}

base::Status SysUserService::Delete(const std::string& id) const {
  if (auto st = mapper_.Delete(id); !st) return st;
  return revoke(id, {});
}

base::Status SysUserService::UpdatePassword(const std::string& id, const std::string& oldPassword,
                                            const std::string& newPassword,
                                            const std::string& callerToken) const {
  auto account = mapper_.FindByID(id);
  if (!account) return base::Fail("用户不存在");
  if (!common::PasswordMatches(account->Username, oldPassword, account->Salt, account->Password))
    return base::Fail("原密码错误");
  auto newHash = common::HashNewPassword(account->Username, newPassword, account->Salt);
  if (!newHash) return HashFailure(newHash.error());
  // This calls the mapper's UpdateFields, not the service's, which would hash the finished hash
  // again. Name and salt are unchanged, so the password column is enough.
  if (auto st = mapper_.UpdateFields(id, {{"password", record::JsonValue(std::move(*newHash))}});
      !st)
    return st;
  return revoke(id, callerToken);
}

base::Status SysUserService::ResetPassword(const std::string& id,
                                           const std::string& newPassword) const {
  auto account = mapper_.FindByID(id);
  if (!account) return base::NotFound("用户不存在");
  auto hash = common::HashNewPassword(account->Username, newPassword, account->Salt);
  if (!hash) return HashFailure(hash.error());
  if (auto st = mapper_.UpdateFields(id, {{"password", record::JsonValue(std::move(*hash))}}); !st)
    return st;
  return revoke(id, {});
}

base::Status SysUserService::revoke(const std::string& id, const std::string& keepToken) const {
  if (auto st = sessions_->RevokeAccount(id, keepToken); !st) {
    common::LogError("结束账号会话失败: {}: {}", id, st.error().message);
    return base::Fail(std::string(kSessionsNotRevoked));
  }
  return {};
}

base::Status SysUserService::revokeIfLocked(const std::string& id) const {
  const auto stored = mapper_.FindByID(id);  // live accounts only
  // A deleted account and a failed read both leave `stored` without a value and fall through to
  // the revocation; only a live account that is read and not frozen keeps its sessions.
  if (stored && stored->Status != accounts::SysUser::kStatusFrozen) return {};
  return revoke(id, {});
}

// The service keeps pointers to both arguments, so the database and the session store must outlive
// it and its copies.
SysUserService NewSysUserService(db::Database& db, const common::SessionStore& sessions) {
  return SysUserService(accounts::NewSysUserMapper(db), sessions);
}

}  // namespace modules::accounts
