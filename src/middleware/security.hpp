#pragma once
// Signature guard of the API group: a fresh millisecond timestamp and the MD5 of that timestamp
// text followed by the shared secret, when security.enable is on.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "middleware/clock.hpp"
#include "web/context.hpp"

namespace middleware {

inline constexpr const char* kTimestampHeader = "X-App-Timestamp";
// How far (either direction) a timestamp may be from the server clock.
inline constexpr std::int64_t kSignatureWindowMillis = 300000;

// Reads AppConfig().Security at each request.
web::Handler SecurityMiddleware();
// Same, with the clock given (tests).
web::Handler SecurityMiddleware(MillisClock now);

// MD5 of the timestamp text immediately followed by the secret, as 32 lower-case hex digits.
std::string generateSign(std::string_view timestamp, std::string_view secretKey);

// A decimal signed 64-bit integer: an optional '+' or '-', then digits only.
std::optional<std::int64_t> ParseTimestamp(std::string_view text);

}  // namespace middleware
