#pragma once
// Login sessions in Redis: one key per token holding the LoginUser snapshot taken at login as
// JSON; a session lives 24 hours after its last use. Each account also has the set of its tokens
// (living as long as its latest session), so that all of them can be ended at once.
#include <string>

#include "cache/redis.hpp"
#include "common/session_store.hpp"

namespace modules::accounts {

class RedisSessionStore final : public common::SessionStore {
 public:
  explicit RedisSessionStore(cache::Redis& redis) : redis_(&redis) {}

  // Also drops the account's tokens whose sessions have ended from its set.
  base::Status Save(const std::string& token, const common::LoginUser& user) const override;
  // Fails with "未登录或登录已过期" for an unknown token, "登录信息异常" for an unreadable value,
  // and with the Redis failure (Unavailable) when Redis cannot be asked.
  base::Result<common::LoginUser> Find(const std::string& token) const override;
  base::Status Remove(const std::string& token) const override;
  base::Status CheckReachable() const override;
  base::Status RevokeAccount(const std::string& userID,
                             const std::string& keepToken) const override;

  // Redis keys: a session, and the set of an account's tokens.
  static std::string TokenKey(const std::string& token);
  static std::string AccountKey(const std::string& userID);

 private:
  // Removes the members of the account's set whose session key is gone.
  void pruneEnded(const std::string& accountKey) const;

  cache::Redis* redis_;
};

}  // namespace modules::accounts
