#include "cache/invalidation_listener.hpp"

#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string_view>
#include <utility>

#include "cache/host_port.hpp"

namespace cache {
namespace {

using ReplyPtr = std::unique_ptr<redisReply, decltype(&freeReplyObject)>;
using ContextPtr = std::unique_ptr<redisContext, decltype(&redisFree)>;

// Silence this long on the connection sends a PING; no answer within as long again counts as
// a lost connection (a server that stopped answering without closing the socket).
constexpr int kHeartbeatMs = 1000;
constexpr std::string_view kChannel = "__redis__:invalidate";

timeval ToTimeval(std::chrono::milliseconds d) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(d.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((d.count() % 1000) * 1000);
  return tv;
}

ReplyPtr Call(redisContext* ctx, const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  return {static_cast<redisReply*>(
              redisCommandArgv(ctx, static_cast<int>(argv.size()), argv.data(), lengths.data())),
          freeReplyObject};
}

bool Succeeded(const ReplyPtr& reply) {
  return reply != nullptr && reply->type != REDIS_REPLY_ERROR;
}

}  // namespace

InvalidationListener::InvalidationListener(Options options, std::string prefix, Handlers handlers)
    : options_(std::move(options)), prefix_(std::move(prefix)), handlers_(std::move(handlers)) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
  thread_ = std::thread([this] { run(); });
}

InvalidationListener::~InvalidationListener() {
  stopping_ = true;
  if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, "x", 1);
  thread_.join();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

std::uint64_t InvalidationListener::listening() const {
  const std::shared_lock lock(socketMu_);
  if (socket_ < 0) return 0;
  // A report in the socket not yet read (or the server's close) may concern what the caller is
  // about to trust: until the thread has read it, nothing counts as fresh.
  pollfd p{.fd = socket_, .events = POLLIN, .revents = 0};
  if (::poll(&p, 1, 0) != 0) return 0;
  return generation_;
}

void InvalidationListener::setSocket(int fd) {
  const std::lock_guard lock(socketMu_);
  socket_ = fd;
  ++generation_;
}

void InvalidationListener::run() {
  while (!stopping_) {
    listenOnce();
    if (stopping_) break;
    // Redis is away: try again shortly, without spinning.
    pollfd p{.fd = wakeRead_, .events = POLLIN, .revents = 0};
    (void)::poll(&p, 1, 200);
  }
}

void InvalidationListener::listenOnce() {
  auto hp = SplitHostPort(options_.addr);
  if (!hp) return;
  ContextPtr ctx(
      redisConnectWithTimeout(hp->host.c_str(), hp->port, ToTimeval(options_.dialTimeout)),
      redisFree);
  if (ctx == nullptr || ctx->err != 0) return;
  if (redisSetTimeout(ctx.get(), ToTimeval(options_.ioTimeout)) != REDIS_OK) return;
  redisEnableKeepAlive(ctx.get());
  if (!options_.password.empty() && !Succeeded(Call(ctx.get(), {"AUTH", options_.password})))
    return;
  if (options_.db != 0 && !Succeeded(Call(ctx.get(), {"SELECT", std::to_string(options_.db)})))
    return;
  const auto id = Call(ctx.get(), {"CLIENT", "ID"});
  if (!Succeeded(id) || id->type != REDIS_REPLY_INTEGER) return;
  // BCAST: every change under the prefix is reported, whichever connection read the key, so the
  // pooled connections need no tracking of their own. The reports come here (RESP2 pub/sub).
  if (!Succeeded(Call(ctx.get(), {"CLIENT", "TRACKING", "on", "REDIRECT",
                                  std::to_string(id->integer), "BCAST", "PREFIX", prefix_})))
    return;
  if (!Succeeded(Call(ctx.get(), {"SUBSCRIBE", std::string(kChannel)}))) return;

  setSocket(ctx->fd);
  bool awaitingPong = false;
  while (!stopping_) {
    pollfd fds[2] = {{.fd = ctx->fd, .events = POLLIN, .revents = 0},
                     {.fd = wakeRead_, .events = POLLIN, .revents = 0}};
    const int ready = ::poll(fds, 2, kHeartbeatMs);
    if (stopping_ || ready < 0) break;
    if (ready == 0) {
      if (awaitingPong) break;  // the server stopped answering
      redisAppendCommand(ctx.get(), "PING");
      int done = 0;
      while (done == 0)
        if (redisBufferWrite(ctx.get(), &done) != REDIS_OK) break;
      if (done == 0) break;
      awaitingPong = true;
      continue;
    }
    if (redisBufferRead(ctx.get()) != REDIS_OK) break;
    awaitingPong = false;
    bool failed = false;
    for (;;) {
      void* raw = nullptr;
      if (redisReaderGetReply(ctx->reader, &raw) != REDIS_OK) {
        failed = true;
        break;
      }
      if (raw == nullptr) break;
      const ReplyPtr reply(static_cast<redisReply*>(raw), freeReplyObject);
      // ["message", channel, [keys...]]; a nil instead of keys: the database was flushed.
      if (reply->type != REDIS_REPLY_ARRAY || reply->elements != 3) continue;
      if (std::string_view(reply->element[0]->str, reply->element[0]->len) != "message") continue;
      const redisReply* keys = reply->element[2];
      if (keys->type == REDIS_REPLY_ARRAY) {
        std::vector<std::string> changed;
        changed.reserve(keys->elements);
        for (std::size_t i = 0; i < keys->elements; ++i)
          changed.emplace_back(keys->element[i]->str, keys->element[i]->len);
        handlers_.changed(changed);
      } else {
        handlers_.forgetAll();
      }
    }
    if (failed) break;
  }
  // From here on nothing read from Redis counts as fresh, then what was remembered goes.
  setSocket(-1);
  handlers_.forgetAll();
}

}  // namespace cache
