#include "middleware/ratelimit.hpp"

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <utility>

#include "cache/script.hpp"
#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/logger.hpp"
#include "common/metrics.hpp"

namespace middleware {

namespace {

// Written by hand so that the members keep the order code, data, message.
constexpr std::string_view kTooManyRequestsBody =
    R"({"code":429,"data":null,"message":"操作过快，请稍后再试"})";

// now - interval * 1000, saturating instead of overflowing for absurd intervals.
std::int64_t WindowStart(std::int64_t nowMillis, std::int64_t intervalSeconds) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (intervalSeconds > kMax / 1000) return kMin;
  if (intervalSeconds < kMin / 1000) return kMax;
  const std::int64_t span = intervalSeconds * 1000;
  if (span > 0 && nowMillis < kMin + span) return kMin;
  if (span < 0 && nowMillis > kMax + span) return kMax;
  return nowMillis - span;
}

// Drops what left the window, counts what is left, records this request and renews the key's
// expiry, all at once: simultaneous requests each see the ones recorded before them. Returns
// the count before this request.
const cache::Script& WindowScript() {
  static const cache::Script script(R"lua(
redis.call('ZREMRANGEBYSCORE', KEYS[1], '0', ARGV[1])
local count = redis.call('ZCARD', KEYS[1])
redis.call('ZADD', KEYS[1], ARGV[2], ARGV[3])
redis.call('EXPIRE', KEYS[1], ARGV[4])
return count
)lua");
  return script;
}

}  // namespace

config::RateLimitRule getRule(std::string_view path, const config::RateLimitConfig& cfg) {
  if (const auto exact = cfg.Rules.find(std::string(path)); exact != cfg.Rules.end()) {
    return exact->second;
  }
  const config::RateLimitRule* best = nullptr;
  std::size_t bestLength = 0;
  for (const auto& [prefix, rule] : cfg.Rules) {
    if (path.starts_with(prefix) && (best == nullptr || prefix.size() > bestLength)) {
      best = &rule;
      bestLength = prefix.size();
    }
  }
  return best != nullptr ? *best : cfg.Default;
}

std::string getRateLimitKey(const web::Context& c) {
  // The limiter runs ahead of the authentication guard, so in practice this is the client IP.
  std::string subject;
  if (const auto user = common::GetLoginUser(c)) {
    subject = user->ID;
  } else {
    subject = c.clientIp();
  }
  const std::string& route = c.fullPath();
  return fmt::format("ratelimit:{}:{}", subject,
                     route.empty() ? kUnmatchedRoute : std::string_view(route));
}

bool checkRateLimit(cache::Redis& redis, const std::string& key, const config::RateLimitRule& rule,
                    std::int64_t nowMillis) {
  const std::string now = std::to_string(nowMillis);
  // Unique per request, so that requests of one millisecond (or of several instances) each
  // count; the score carries the time.
  const std::string member = now + ":" + common::NewUUID();
  auto reply = WindowScript().run(redis, {key},
                                  {std::to_string(WindowStart(nowMillis, rule.Interval)), now,
                                   member, std::to_string(rule.Interval)});
  if (!reply.ok()) {
    common::LogError("限流检查失败: {}", reply.error().message);
    return true;
  }
  if (reply->type != cache::Reply::Type::Integer) {
    common::LogError("限流检查失败: {}", "ZCARD 应答异常");
    return true;
  }
  return reply->integer < rule.MaxRequests;
}

web::Handler RateLimitMiddleware(cache::Redis& redis) {
  return RateLimitMiddleware(redis, UnixMillisNow);
}

web::Handler RateLimitMiddleware(cache::Redis& redis, MillisClock now) {
  return [&redis, now = std::move(now)](web::Context& c) {
    const config::RateLimitConfig& cfg = config::AppConfig().RateLimit;
    if (!cfg.Enable) {
      c.next();
      return;
    }
    const std::string& path = c.path();
    const config::RateLimitRule rule = getRule(path, cfg);
    const std::string key = getRateLimitKey(c);
    if (!checkRateLimit(redis, key, rule, now())) {
      common::Warn("请求过于频繁: Key={}", key);
      common::metrics::CountRateLimitRefusal(c.fullPath());
      c.json(429, std::string(kTooManyRequestsBody));
      c.abort();
      return;
    }
    c.next();
  };
}

}  // namespace middleware
