#pragma once
// The sessions as Redis holds them, remembered by this instance so that a guarded request
// usually needs no round trip. Redis stays the one truth: a remembered session is used only while
// Redis reports every change of the login keys to this instance (client-side caching), is
// forgotten as soon as Redis reports its key changed, and is read again (and renewed) at least
// once a minute. Without the reports (the connection lost, Redis down) every request asks Redis.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "cache/invalidation_listener.hpp"
#include "cache/redis.hpp"
#include "common/session_store.hpp"
#include "modules/accounts/redis_session_store.hpp"

namespace modules::accounts {

class CachingSessionStore final : public common::SessionStore {
 public:
  using Clock = std::chrono::steady_clock;
  // How long a remembered session is used before Redis is asked (and renews it) again.
  static constexpr std::chrono::seconds kRefreshInterval{60};

  explicit CachingSessionStore(cache::Redis& redis);

  base::Status Save(const std::string& token, const common::LoginUser& user) const override;
  base::Result<common::LoginUser> Find(const std::string& token) const override;
  [[nodiscard]] bool Remembered(const std::string& token) const override;
  base::Status Remove(const std::string& token) const override;
  base::Status CheckReachable() const override;
  base::Status RevokeAccount(const std::string& userID,
                             const std::string& keepToken) const override;

 private:
  struct Entry {
    std::optional<common::LoginUser> user;  // empty while it is being read
    std::uint64_t generation = 0;           // the listening connection it was read under
    std::uint64_t ticket = 0;               // which read may fill it
    Clock::time_point readAt{};
  };

  // The remembered session, when it may be used now (read under `generation`).
  std::optional<common::LoginUser> usable(const std::string& token, std::uint64_t generation,
                                          Clock::time_point now) const;
  void forget(const std::vector<std::string>& keys) const;
  void forgetAll() const;
  void forgetToken(const std::string& token) const;

  RedisSessionStore store_;
  mutable std::shared_mutex mu_;
  mutable std::unordered_map<std::string, Entry> entries_;
  mutable std::uint64_t nextTicket_ = 0;
  // Last: its thread calls the members above until it is joined.
  std::unique_ptr<cache::InvalidationListener> listener_;
};

}  // namespace modules::accounts
