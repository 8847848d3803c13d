#include "modules/accounts/caching_session_store.hpp"

#include <mutex>
#include <string_view>

namespace modules::accounts {

namespace {
constexpr std::string_view kTokenKeyPrefix = "login:token:";
}  // namespace

CachingSessionStore::CachingSessionStore(cache::Redis& redis) : store_(redis) {
  listener_ = std::make_unique<cache::InvalidationListener>(
      redis.options(), "login:",
      cache::InvalidationListener::Handlers{
          .changed = [this](const std::vector<std::string>& keys) { forget(keys); },
          .forgetAll = [this] { forgetAll(); }});
}

base::Result<common::LoginUser> CachingSessionStore::Find(const std::string& token) const {
  const std::uint64_t generation = listener_->listening();
  const auto now = Clock::now();
  if (generation == 0) return store_.Find(token);
  if (auto user = usable(token, generation, now)) return *std::move(user);
  std::uint64_t ticket = 0;
  {
    // Marked before Redis is asked: a report of a change that arrives meanwhile removes the
    // mark, and the answer (perhaps older than the change) is then not remembered.
    const std::lock_guard lock(mu_);
    ticket = ++nextTicket_;
    entries_[token] = Entry{.user = std::nullopt, .generation = generation, .ticket = ticket};
  }
  auto found = store_.Find(token);
  const std::lock_guard lock(mu_);
  const auto it = entries_.find(token);
  if (it == entries_.end() || it->second.ticket != ticket) return found;
  if (found) {
    it->second.user = *found;
    it->second.readAt = now;
  } else {
    entries_.erase(it);  // unknown tokens are not remembered: the map holds live sessions only
  }
  return found;
}

bool CachingSessionStore::Remembered(const std::string& token) const {
  const std::uint64_t generation = listener_->listening();
  return generation != 0 && usable(token, generation, Clock::now()).has_value();
}

std::optional<common::LoginUser> CachingSessionStore::usable(const std::string& token,
                                                             std::uint64_t generation,
                                                             Clock::time_point now) const {
  const std::shared_lock lock(mu_);
  const auto it = entries_.find(token);
  if (it == entries_.end() || !it->second.user || it->second.generation != generation ||
      now - it->second.readAt >= kRefreshInterval)
    return std::nullopt;
  return it->second.user;
}

base::Status CachingSessionStore::Save(const std::string& token,
                                       const common::LoginUser& user) const {
  auto saved = store_.Save(token, user);
  forgetToken(token);
  return saved;
}

base::Status CachingSessionStore::Remove(const std::string& token) const {
  // Forgotten here at once; the other instances when Redis reports the deletion.
  auto removed = store_.Remove(token);
  forgetToken(token);
  return removed;
}

base::Status CachingSessionStore::CheckReachable() const {
  return store_.CheckReachable();
}

base::Status CachingSessionStore::RevokeAccount(const std::string& userID,
                                                const std::string& keepToken) const {
  auto revoked = store_.RevokeAccount(userID, keepToken);
  const std::lock_guard lock(mu_);
  std::erase_if(entries_, [&](const auto& item) {
    const auto& [token, entry] = item;
    return token != keepToken && (!entry.user || entry.user->ID == userID);
  });
  return revoked;
}

void CachingSessionStore::forget(const std::vector<std::string>& keys) const {
  const std::lock_guard lock(mu_);
  for (const auto& key : keys)
    if (std::string_view(key).starts_with(kTokenKeyPrefix))
      entries_.erase(key.substr(kTokenKeyPrefix.size()));
}

void CachingSessionStore::forgetAll() const {
  const std::lock_guard lock(mu_);
  entries_.clear();
}

void CachingSessionStore::forgetToken(const std::string& token) const {
  const std::lock_guard lock(mu_);
  entries_.erase(token);
}

}  // namespace modules::accounts
