#include "modules/accounts/redis_session_store.hpp"

#include <chrono>
#include <string_view>
#include <vector>

#include "cache/script.hpp"
#include "record/codec.hpp"

namespace modules::accounts {

namespace {

constexpr std::string_view kTokenKeyPrefix = "login:token:";
constexpr std::string_view kAccountKeyPrefix = "login:account:";
constexpr std::chrono::seconds kSessionTTL{24 * 60 * 60};
constexpr std::chrono::seconds kRenewalInterval{60};

const std::string& TTLText() {
  static const std::string text = std::to_string(kSessionTTL.count());
  return text;
}

base::Result<std::vector<std::string>> Members(cache::Redis& redis, const std::string& key) {
  auto reply = redis.command({"SMEMBERS", key});
  if (!reply) return reply.error();
  std::vector<std::string> out;
  out.reserve(reply->elements.size());
  for (auto& e : reply->elements) out.push_back(std::move(e.str));
  return out;
}

// Reads a session and renews it in one round trip: the session key, and the account's set of
// tokens (SADD enrols sessions opened before accounts had sets), both for another full TTL. A
// session (and account set holding it) renewed less than a minute ago keeps its expiry: instances
// that remember sessions ask again after every change of the key, and a renewal is one (an expiry
// shortened by hand is still renewed by the next request). A value that is not a JSON object is
// returned unrenewed for the caller to refuse. A renewal that Redis refuses (it takes no writes)
// only shortens the session: pcall keeps the read. The account key is derived from the stored
// value, so it cannot be declared up front (one Redis, no cluster). KEYS[1] the session key; ARGV:
// TTL seconds, token, account key prefix, the least TTL left that is not renewed.
const cache::Script& FindAndRenewScript() {
  static const cache::Script script(R"lua(
local value = redis.call('GET', KEYS[1])
if not value then return false end
local ok, user = pcall(cjson.decode, value)
if not ok or type(user) ~= 'table' then return value end
local id = user.id
if type(id) ~= 'string' then id = '' end
local accountKey = ARGV[3] .. id
local least = tonumber(ARGV[4])
if redis.call('TTL', KEYS[1]) < least or redis.call('TTL', accountKey) < least
    or redis.call('SISMEMBER', accountKey, ARGV[2]) == 0 then
  redis.pcall('EXPIRE', KEYS[1], ARGV[1])
  redis.pcall('SADD', accountKey, ARGV[2])
  redis.pcall('EXPIRE', accountKey, ARGV[1])
end
return value
)lua");
  return script;
}

const std::string& UnrenewedTTLText() {
  static const std::string text = std::to_string((kSessionTTL - kRenewalInterval).count());
  return text;
}

}  // namespace

std::string RedisSessionStore::TokenKey(const std::string& token) {
  return std::string(kTokenKeyPrefix) + token;
}

std::string RedisSessionStore::AccountKey(const std::string& userID) {
  return std::string(kAccountKeyPrefix) + userID;
}

base::Status RedisSessionStore::Save(const std::string& token,
                                     const common::LoginUser& user) const {
  // The session key first: a token in the set whose key is missing counts as ended.
  const std::string accountKey = AccountKey(user.ID);
  auto saved = redis_->pipeline({
      {"SET", TokenKey(token), record::ToJson(user), "EX", TTLText()},
      {"SADD", accountKey, token},
      {"EXPIRE", accountKey, TTLText()},
  });
  if (!saved) return saved.error();
  pruneEnded(accountKey);
  return {};
}

base::Result<common::LoginUser> RedisSessionStore::Find(const std::string& token) const {
  auto reply = FindAndRenewScript().run(
      *redis_, {TokenKey(token)},
      {TTLText(), token, std::string(kAccountKeyPrefix), UnrenewedTTLText()});
  if (!reply) return reply.error();  // the store failed: not the token's fault
  if (reply->type != cache::Reply::Type::String) return base::Fail("未登录或登录已过期");
  auto json = record::ParseJson(reply->str);
  common::LoginUser user;
  if (!json || !record::FromJson(*json, user)) return base::Fail("登录信息异常");
  return user;
}

base::Status RedisSessionStore::Remove(const std::string& token) const {
  return redis_->del(TokenKey(token));
}

base::Status RedisSessionStore::CheckReachable() const {
  return redis_->ping();
}

base::Status RedisSessionStore::RevokeAccount(const std::string& userID,
                                              const std::string& keepToken) const {
  const std::string accountKey = AccountKey(userID);
  auto tokens = Members(*redis_, accountKey);
  if (!tokens) return tokens.error();
  std::vector<cache::Command> commands;
  for (const auto& token : *tokens) {
    if (!keepToken.empty() && token == keepToken) continue;
    commands.push_back({"DEL", TokenKey(token)});
    commands.push_back({"SREM", accountKey, token});
  }
  if (commands.empty()) return {};
  auto done = redis_->pipeline(commands);
  if (!done) return done.error();
  return {};
}

void RedisSessionStore::pruneEnded(const std::string& accountKey) const {
  auto tokens = Members(*redis_, accountKey);
  if (!tokens || tokens->empty()) return;
  std::vector<cache::Command> checks;
  checks.reserve(tokens->size());
  for (const auto& token : *tokens) checks.push_back({"EXISTS", TokenKey(token)});
  auto exists = redis_->pipeline(checks);
  if (!exists) return;  // tidying only; the next login tries again
  cache::Command remove{"SREM", accountKey};
  for (std::size_t i = 0; i < tokens->size(); ++i)
    if ((*exists)[i].integer == 0) remove.push_back((*tokens)[i]);
  if (remove.size() > 2) (void)redis_->command(remove);
}

}  // namespace modules::accounts
