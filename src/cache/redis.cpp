#include "cache/redis.hpp"

#include <signal.h>

#include <mutex>
#include <string_view>
#include <utility>

#include "cache/connection.hpp"
#include "cache/pool.hpp"

namespace cache {
namespace {

// hiredis writes with write(2): a peer that went away would raise SIGPIPE and end the process.
// Ignore it unless someone installed a handler of their own.
void IgnoreSigpipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
      signal(SIGPIPE, SIG_IGN);
  });
}

// Error replies of a server that cannot serve now (loading its data after a restart, refusing
// writes, out of memory, busy with a script) rather than of a wrong command.
bool MeansUnavailable(std::string_view reply) {
  for (const std::string_view prefix : {"LOADING", "MISCONF", "READONLY", "NOREPLICAS", "OOM",
                                        "BUSY", "MASTERDOWN", "TRYAGAIN", "CLUSTERDOWN"}) {
    if (reply.starts_with(prefix) && (reply.size() == prefix.size() || reply[prefix.size()] == ' '))
      return true;
  }
  return false;
}

base::Status FirstError(const std::vector<Reply>& replies) {
  for (const auto& r : replies) {
    if (r.type != Reply::Type::Error) continue;
    return MeansUnavailable(r.str) ? base::Unavailable(r.str) : base::InternalFault(r.str);
  }
  return {};
}

// Failing to reach the server, to get a pooled connection or to read a reply in time.
base::Error TransportError(const base::Error& error) {
  return base::Unavailable(error.message);
}

}  // namespace

std::unique_ptr<Redis> Redis::Create(const Options& options) {
  IgnoreSigpipe();
  return std::unique_ptr<Redis>(new Redis(options, std::make_shared<Pool>(options)));
}

Redis::Redis(Options options, std::shared_ptr<Pool> pool)
    : options_(std::move(options)), pool_(std::move(pool)) {}

Redis::~Redis() {
  close();
}

base::Result<std::vector<Reply>> Redis::pipeline(const std::vector<Command>& commands) {
  if (commands.empty()) return std::vector<Reply>{};
  auto lease = pool_->acquire();
  if (!lease) {
    ++failures_;
    return TransportError(lease.error());
  }
  auto replies = lease->conn->roundTrip(commands);
  pool_->release(std::move(lease->conn));
  if (!replies) {
    ++failures_;
    return TransportError(replies.error());
  }
  // Every reply was read, so the connection stays in step even when one command failed.
  if (auto st = FirstError(*replies); !st) {
    // NOSCRIPT is the expected first answer to a script's EVALSHA, not a fault.
    if (!st.error().message.starts_with("NOSCRIPT")) ++failures_;
    return st.error();
  }
  return replies;
}

std::uint64_t Redis::failures() const {
  return failures_.load(std::memory_order_relaxed);
}

base::Result<Reply> Redis::command(const Command& argv) {
  auto replies = pipeline({argv});
  if (!replies) return replies.error();
  return std::move(replies->front());
}

base::Status Redis::ping() {
  auto r = command({"PING"});
  if (!r) return r.error();
  return {};
}

base::Result<std::optional<std::string>> Redis::get(const std::string& key) {
  auto r = command({"GET", key});
  if (!r) return r.error();
  if (r->type == Reply::Type::Nil) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(r->str));
}

base::Result<std::optional<std::string>> Redis::getex(const std::string& key,
                                                      std::chrono::seconds ttl) {
  auto r = command({"GETEX", key, "EX", std::to_string(ttl.count())});
  if (!r) return r.error();
  if (r->type == Reply::Type::Nil) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(r->str));
}

base::Status Redis::set(const std::string& key, const std::string& value,
                        std::chrono::seconds ttl) {
  Command cmd{"SET", key, value};
  if (ttl.count() > 0) {
    cmd.emplace_back("EX");
    cmd.push_back(std::to_string(ttl.count()));
  }
  auto r = command(cmd);
  if (!r) return r.error();
  return {};
}

base::Status Redis::del(const std::string& key) {
  auto r = command({"DEL", key});
  if (!r) return r.error();
  return {};
}

base::Status Redis::expire(const std::string& key, std::chrono::seconds ttl) {
  auto r = command({"EXPIRE", key, std::to_string(ttl.count())});
  if (!r) return r.error();
  return {};
}

void Redis::close() {
  pool_->close();
}

}  // namespace cache
