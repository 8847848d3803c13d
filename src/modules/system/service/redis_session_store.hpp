#pragma once
// Login sessions in Redis: one key per token holding the LoginUser snapshot taken at login as
// JSON; a session lives 24 hours after its last use.
#include <string>

#include "cache/redis.hpp"
#include "common/session_store.hpp"

namespace modules::system::service {

class RedisSessionStore final : public common::SessionStore {
 public:
  explicit RedisSessionStore(cache::Redis& redis) : redis_(&redis) {}

  base::Status Save(const std::string& token, const common::LoginUser& user) const override;
  // Fails with "未登录或登录已过期" for an unknown token, "登录信息异常" for an unreadable value,
  // and with the Redis failure (Unavailable) when Redis cannot be asked.
  base::Result<common::LoginUser> Find(const std::string& token) const override;
  base::Status Remove(const std::string& token) const override;
  base::Status CheckReachable() const override;

 private:
  cache::Redis* redis_;
};

}  // namespace modules::system::service
