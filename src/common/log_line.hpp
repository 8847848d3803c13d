#pragma once
// One entry of the application log, and its JSON Lines form.
#include <string>
#include <string_view>

#include "common/log_context.hpp"
#include "common/logger.hpp"

namespace common {

enum class LogFormat { Html, Json };

// "json" is JSON Lines; anything else (the default, "html") the HTML page.
LogFormat LogFormatOf(std::string_view text);

struct LogEntry {
  LogEntry(Level level, std::string_view message, std::string_view requestId = {},
           const RequestLogFields* request = nullptr)
      : level(level), message(message), requestId(requestId), request(request) {}

  Level level;
  std::string_view message;
  std::string_view requestId;       // empty outside a request
  const RequestLogFields* request;  // the request line only
};

// {"time":"2025-06-01T09:30:00.123+08:00","level":"INFO","message":"...","request_id":"...",
//  then for a request line "method","path","query","status","latency_ms","client_ip","user_id"}
// and a newline. Keys without a value (no request, nobody logged in) are left out.
std::string FormatJsonLine(std::string_view time, std::string_view levelName,
                           const LogEntry& entry);

// The local time as JSON lines show it: RFC 3339 with milliseconds and the offset.
std::string LocalTimeRfc3339Millis();

}  // namespace common
