#include "common/worker_lease.hpp"

#include <random>
#include <utility>

#include "cache/script.hpp"
#include "common/id_utils.hpp"
#include "common/logger.hpp"

namespace common {
namespace {

constexpr std::int64_t kWorkerCount = IDGenerator::kMaxWorkerID + 1;

// Renews the lease only while it still holds our token: 1 renewed, 0 not ours (any more).
const cache::Script& RenewScript() {
  static const cache::Script script(R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  return redis.call('EXPIRE', KEYS[1], ARGV[2])
end
return 0
)lua");
  return script;
}

// Deletes the lease only while it holds our token.
const cache::Script& ReleaseScript() {
  static const cache::Script script(R"lua(
if redis.call('GET', KEYS[1]) == ARGV[1] then
  return redis.call('DEL', KEYS[1])
end
return 0
)lua");
  return script;
}

// Claims one id with SET NX: true when it is ours now.
base::Result<bool> Claim(cache::Redis& redis, std::int64_t id, const std::string& token,
                         std::chrono::seconds ttl) {
  auto reply =
      redis.command({"SET", WorkerLease::Key(id), token, "NX", "EX", std::to_string(ttl.count())});
  if (!reply) return reply.error();
  return reply->type == cache::Reply::Type::Status;  // "OK"; nil when taken
}

// The first free id, searched from a random start so that instances starting together rarely
// race for the same one.
base::Result<std::int64_t> ClaimFree(cache::Redis& redis, const std::string& token,
                                     std::chrono::seconds ttl) {
  std::random_device rd;
  const std::int64_t start = std::uniform_int_distribution<std::int64_t>(0, kWorkerCount - 1)(rd);
  for (std::int64_t i = 0; i < kWorkerCount; ++i) {
    const std::int64_t id = (start + i) % kWorkerCount;
    auto claimed = Claim(redis, id, token, ttl);
    if (!claimed) return claimed.error();
    if (*claimed) return id;
  }
  return base::Fail("所有工作节点编号 (0-1023) 均被占用");
}

}  // namespace

std::string WorkerLease::Key(std::int64_t id) {
  return "idgen:worker:" + std::to_string(id);
}

base::Result<std::unique_ptr<WorkerLease>> WorkerLease::Acquire(cache::Redis& redis,
                                                                WorkerLeaseOptions options) {
  std::string token = NewUUID();
  auto id = ClaimFree(redis, token, options.ttl);
  if (!id) return id.error();
  return std::make_unique<WorkerLease>(Leased{}, redis, std::move(options), std::move(token), *id);
}

WorkerLease::WorkerLease(Leased, cache::Redis& redis, WorkerLeaseOptions options, std::string token,
                         std::int64_t id)
    : redis_(&redis), options_(std::move(options)), token_(std::move(token)), id_(id) {
  renewer_ = std::thread([this] { renewLoop(); });
}

WorkerLease::~WorkerLease() {
  {
    const std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_all();
  renewer_.join();
  if (auto r = ReleaseScript().run(*redis_, {Key(id_)}, {token_}); !r) {
    LogError("释放工作节点编号失败: {}", r.error().message);  // it runs out with its TTL
  }
}

std::int64_t WorkerLease::id() const {
  const std::lock_guard lock(mu_);
  return id_;
}

void WorkerLease::renewLoop() {
  std::unique_lock lock(mu_);
  while (!wake_.wait_for(lock, options_.renewEvery, [this] { return stopping_; })) {
    lock.unlock();
    renewOnce();
    lock.lock();
  }
}

void WorkerLease::renewOnce() {
  const std::int64_t current = id();
  auto renewed =
      RenewScript().run(*redis_, {Key(current)}, {token_, std::to_string(options_.ttl.count())});
  if (!renewed) {
    // Redis is away: keep the id; the lease outlives short outages and is claimed again below
    // once Redis answers and has forgotten it.
    LogError("续租工作节点编号失败: {}", renewed.error().message);
    return;
  }
  if (renewed->integer == 1) return;
  // The key ran out (a long outage, a Redis without persistence): take the id again if it is
  // still free, else move to a free one.
  auto again = Claim(*redis_, current, token_, options_.ttl);
  if (again && *again) return;
  auto fresh = ClaimFree(*redis_, token_, options_.ttl);
  if (!fresh) {
    LogError("工作节点编号 {} 已失去且无法重新取得: {}", current, fresh.error().message);
    return;
  }
  Warn("工作节点编号 {} 已被其他实例占用，改用 {}", current, *fresh);
  {
    const std::lock_guard lock(mu_);
    id_ = *fresh;
  }
  if (options_.onChange) options_.onChange(*fresh);
}

}  // namespace common
