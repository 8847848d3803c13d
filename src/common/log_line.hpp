#pragma once
// One entry of the application log, and the forms it takes: a line of the HTML page, a JSON
// line, a console line.
#include <chrono>
#include <string>
#include <string_view>

#include "common/log_context.hpp"
#include "common/logger.hpp"

namespace common {

enum class LogFormat { Html, Json };

// "json" is JSON Lines; anything else (the default, "html") the HTML page.
LogFormat LogFormatOf(std::string_view text);

// "DEBUG", "INFO", "WARN", "ERROR".
std::string_view LevelName(Level level);

struct LogEntry {
  LogEntry(Level level, std::string_view message, std::string_view requestId = {},
           const RequestLogFields* request = nullptr)
      : level(level), message(message), requestId(requestId), request(request) {}

  Level level;
  std::string_view message;
  std::string_view requestId;       // empty outside a request
  const RequestLogFields* request;  // the request line only
};

// <div class="log WARN"><span class="time">[2025-06-01 09:30:00.123]</span> <span
// class="rid">[id]</span> <span class="level">[WARN]</span> message</div> and a newline, the
// request id and the message escaped (control characters as EscapeForLogLine writes them, then
// HTML); no request id span outside a request.
std::string FormatHtmlEntry(std::string_view time, std::string_view levelName,
                            const LogEntry& entry);

// {"time":"2025-06-01T09:30:00.123+08:00","level":"INFO","message":"...","request_id":"...",
//  then for a request line "method","path","query","status","latency_ms","client_ip","user_id"}
// and a newline. Keys without a value (no request, nobody logged in) are left out.
std::string FormatJsonLine(std::string_view time, std::string_view levelName,
                           const LogEntry& entry);

// A text as one log line may hold it: control characters written as \n, \r, \t or \xHH and
// bytes that are not UTF-8 as \xHH, so nothing a client sends (a path with %0a) can start a
// forged line or break the file. Everything else is kept as it is.
std::string EscapeForLogLine(std::string_view text);

// "[2025-06-01 09:30:00.123] [INFO] [id] message" and a newline, control characters escaped.
std::string FormatConsoleLine(std::string_view time, std::string_view levelName,
                              const LogEntry& entry);

// The local time as JSON lines show it: RFC 3339 with milliseconds and the offset.
std::string LocalTimeRfc3339Millis();
std::string LocalTimeRfc3339Millis(std::chrono::system_clock::time_point at);

}  // namespace common
