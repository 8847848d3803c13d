#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "common/logger.hpp"
#include "web/context.hpp"

namespace app {

// At most 1 KiB of a path or query as the request line writes it, cut with "…".
std::string LoggedPart(std::string_view text);

// Whether a request came through one of our own proxies (server.trusted_proxies).
using TrustedPeerCheck = std::function<bool(const web::Context&)>;

// Gives each request an id (X-Request-Id from a trusted proxy when it is well formed, else a new
// one), echoes it in the answer and puts it on every log line written while the request runs.
// Then one line per request: INFO for 2xx/3xx, WARN for 4xx, ERROR for 5xx (probes that succeed
// at DEBUG), with method, path and masked query, status, latency, client IP and user id.
web::Handler requestLogMiddleware(TrustedPeerCheck fromTrustedProxy = {});

// The level of a request's line.
common::Level RequestLogLevel(std::string_view path, int status);

}  // namespace app
