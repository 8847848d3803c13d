/*
 * Opens and drives one blocking hiredis connection, turning its replies into values that own their
 * memory. Dial connects, sets the timeouts and sends any login commands through roundTrip, the
 * same path later commands take. roundTrip queues a whole batch, then reads its replies in order.
 * An I/O or protocol failure goes through ioFailure, which marks the connection broken for good,
 * so later round trips are refused and idleAndConnected reports false.
 */
#include "cache/connection.hpp"

#include <hiredis/hiredis.h>
#include <poll.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "cache/host_port.hpp"

namespace cache {
namespace {

// Splits whole seconds from the rest: 1500 ms becomes 1 s and 500000 µs.
timeval ToTimeval(std::chrono::milliseconds d) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(d.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((d.count() % 1000) * 1000);
  return tv;
}

// Copies the reply, nested arrays included, because roundTrip frees the hiredis original right
// afterwards. Strings are copied by length, so embedded zero bytes survive; types not listed here
// become Nil.
Reply Convert(const redisReply& r) {
  Reply out;
  switch (r.type) {
    case REDIS_REPLY_INTEGER:
      out.type = Reply::Type::Integer;
      out.integer = r.integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
    case REDIS_REPLY_ERROR:
      out.type = r.type == REDIS_REPLY_STRING   ? Reply::Type::String
                 : r.type == REDIS_REPLY_STATUS ? Reply::Type::Status
                                                : Reply::Type::Error;
      out.str.assign(r.str, r.len);
      break;
    case REDIS_REPLY_ARRAY:
      out.type = Reply::Type::Array;
      out.elements.reserve(r.elements);
      for (std::size_t i = 0; i < r.elements; ++i) out.elements.push_back(Convert(*r.element[i]));
      break;
    default:
      out.type = Reply::Type::Nil;
  }
  return out;
}

}  // namespace

base::Result<std::unique_ptr<Connection>> Connection::Dial(const Options& options) {
  const std::string addr = options.addr.empty() ? "127.0.0.1:6379" : options.addr;
  auto hp = SplitHostPort(addr);
  if (!hp) return hp.error();
  redisContext* ctx =
      redisConnectWithTimeout(hp->host.c_str(), hp->port, ToTimeval(options.dialTimeout));
  if (ctx == nullptr) return base::Fail("dial tcp " + addr + ": cannot allocate redis context");
  // Takes ownership of the context before its error is checked, so each return below frees it.
  std::unique_ptr<Connection> conn(new Connection(ctx, addr));
  if (ctx->err != 0) return base::Fail("dial tcp " + addr + ": " + ctx->errstr);
  if (redisSetTimeout(ctx, ToTimeval(options.ioTimeout)) != REDIS_OK)
    return base::Fail("dial tcp " + addr + ": " + ctx->errstr);
  redisEnableKeepAlive(ctx);

  // AUTH goes first, since a server that wants a password refuses SELECT before it. Both travel in
  // one round trip, which succeeds even when a command is refused, so the replies are checked one
  // by one.
  std::vector<Command> setup;
  if (!options.password.empty()) setup.push_back({"AUTH", options.password});
  if (options.db != 0) setup.push_back({"SELECT", std::to_string(options.db)});
  if (!setup.empty()) {
    auto replies = conn->roundTrip(setup);
    if (!replies) return replies.error();
    for (const auto& r : *replies)
      if (r.type == Reply::Type::Error) return base::Fail(r.str);
  }
  return conn;
}

Connection::Connection(redisContext* ctx, std::string addr) : ctx_(ctx), addr_(std::move(addr)) {}

Connection::~Connection() {
  redisFree(ctx_);
}

base::Error Connection::ioFailure() {
  broken_ = true;
  // A blocking socket with a receive timeout reports a time-out as EAGAIN.
  if (std::string_view(ctx_->errstr) == std::strerror(EAGAIN))
    return base::Fail("read tcp " + addr_ + ": i/o timeout");
  // The text is copied out, as errstr belongs to the context and goes with it.
  return base::Fail(ctx_->errstr[0] != '\0' ? std::string(ctx_->errstr)
                                            : "redis: connection error");
}

base::Result<std::vector<Reply>> Connection::roundTrip(const std::vector<Command>& commands) {
  if (broken_) return base::Fail("redis: connection is broken");
  // Refused before anything is buffered: a command left in the output buffer would be sent with
  // the next round trip and shift every reply after it.
  if (std::any_of(commands.begin(), commands.end(), [](const Command& cmd) { return cmd.empty(); }))
    return base::Fail("redis: empty command");
  // Pointers into the caller's strings, valid only until the append, which copies the bytes into
  // the output buffer; hence both vectors can be reused for each command.
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  for (const auto& cmd : commands) {
    argv.clear();
    lengths.clear();
    for (const auto& arg : cmd) {
      argv.push_back(arg.data());
      lengths.push_back(arg.size());
    }
    // Argument vectors carry binary-safe lengths; no format string ever sees input.
    if (redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lengths.data()) !=
        REDIS_OK)
      return ioFailure();
  }
  std::vector<Reply> replies;
  replies.reserve(commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    void* raw = nullptr;
    // The first call also flushes the queued commands. A failure midway drops the replies already
    // read, as the rest can no longer be matched to their commands.
    if (redisGetReply(ctx_, &raw) != REDIS_OK || raw == nullptr) return ioFailure();
    const std::unique_ptr<redisReply, decltype(&freeReplyObject)> reply(
        static_cast<redisReply*>(raw), freeReplyObject);
    replies.push_back(Convert(*reply));
  }
  return replies;
}

bool Connection::idleAndConnected() const {
  if (broken_ || ctx_->fd < 0) return false;
  pollfd p{};
  p.fd = ctx_->fd;
  p.events = POLLIN;
  // A zero timeout makes this a check without waiting. Between round trips no reply is due, so
  // readable data or a hang-up rules the connection out; an interrupted poll proves nothing and
  // counts as connected.
  const int ready = poll(&p, 1, 0);
  return ready == 0 || (ready < 0 && errno == EINTR);
}

}  // namespace cache
