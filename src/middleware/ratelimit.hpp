#pragma once
// Rate limiter of the API group: a sliding window per client and route, kept in Redis as a
// sorted set with one member per request scored by its millisecond, when rate_limit.enable is on.
#include <cstdint>
#include <string>
#include <string_view>

#include "cache/redis.hpp"
#include "config/config.hpp"
#include "middleware/clock.hpp"
#include "web/context.hpp"

namespace middleware {

// Reads AppConfig().RateLimit at each request; counts in `redis`, which must outlive the handler.
web::Handler RateLimitMiddleware(cache::Redis& redis);
// Same, with the clock given (tests).
web::Handler RateLimitMiddleware(cache::Redis& redis, MillisClock now);

// The rule for a path: the exact key, else the longest key that is a prefix of the path,
// else the default rule.
config::RateLimitRule getRule(std::string_view path, const config::RateLimitConfig& cfg);

// "ratelimit:<subject>:<route>"; the subject is the login user's ID when the context holds one,
// otherwise the client IP. The route is the pattern the request matched
// ("/api/user/volunteer/:id"), or kUnmatchedRoute: a key never holds what the client wrote in the
// path, so a client cannot mint keys (and fill Redis) by varying it.
inline constexpr std::string_view kUnmatchedRoute = "unmatched";
std::string getRateLimitKey(const web::Context& c);

// Records this request and tells whether fewer than rule.MaxRequests requests were recorded in
// the last rule.Interval seconds, both in one atomic round trip. A Redis failure is logged and lets
// the request through.
bool checkRateLimit(cache::Redis& redis, const std::string& key, const config::RateLimitRule& rule,
                    std::int64_t nowMillis);

}  // namespace middleware
