#pragma once
// What the log knows of the request a thread is serving: its id goes on every line written
// meanwhile, and the request line itself carries the request's facts.
#include <string>
#include <string_view>

#include "common/logger.hpp"

namespace common {

// Makes `requestId` the current thread's request id for the scope's lifetime (the request log
// middleware holds one around the handler chain, which runs on one worker thread).
class RequestIdScope {
 public:
  explicit RequestIdScope(std::string requestId);
  ~RequestIdScope();
  RequestIdScope(const RequestIdScope&) = delete;
  RequestIdScope& operator=(const RequestIdScope&) = delete;

 private:
  std::string previous_;
};

// The current thread's request id; empty outside a request.
const std::string& CurrentRequestId();

// The facts of one answered request.
struct RequestLogFields {
  std::string_view method;
  std::string_view path;
  std::string_view query;  // already masked
  int status = 0;
  double latencyMs = 0;
  std::string_view clientIp;
  std::string_view userId;  // empty when nobody is logged in
};

// The request line: `message` in the HTML log, every field as its own key in JSON Lines.
void WriteRequestLog(Level level, std::string message, const RequestLogFields& fields);

}  // namespace common
