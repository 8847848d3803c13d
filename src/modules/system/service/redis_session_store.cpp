/*
 * Keeps login sessions in Redis, with the key built the same way for saving, finding and removing.
 * A successful lookup also restarts the key's lifetime, so a session in use stays open while an
 * idle one expires.
 */
#include "modules/system/service/redis_session_store.hpp"

#include <chrono>
#include <string_view>

#include "record/codec.hpp"

namespace modules::system::service {

namespace {

constexpr std::string_view kTokenKeyPrefix = "login:token:";
constexpr std::chrono::seconds kSessionTTL{24 * 60 * 60};

std::string TokenKey(const std::string& token) {
  return std::string(kTokenKeyPrefix) + token;
}

}  // namespace

base::Status RedisSessionStore::Save(const std::string& token,
                                     const common::LoginUser& user) const {
  return redis_->set(TokenKey(token), record::ToJson(user), kSessionTTL);
}

// Renewal comes last, so an entry that cannot be decoded is not kept alive. A session opened at
// hour 0 and last found at hour 23 ends at hour 47.
base::Result<common::LoginUser> RedisSessionStore::Find(const std::string& token) const {
  const std::string key = TokenKey(token);
  auto text = redis_->get(key);
  if (!text) return text.error();  // the store failed: not the token's fault
  if (!text->has_value()) return base::Fail("未登录或登录已过期");
  auto json = record::ParseJson(**text);
  common::LoginUser user;
  if (!json || !record::FromJson(*json, user)) return base::Fail("登录信息异常");
  (void)redis_->expire(key, kSessionTTL);  // a failed renewal only shortens the session
  return user;
}

base::Status RedisSessionStore::Remove(const std::string& token) const {
  return redis_->del(TokenKey(token));
}

base::Status RedisSessionStore::CheckReachable() const {
  return redis_->ping();
}

}  // namespace modules::system::service
