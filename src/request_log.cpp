#include "request_log.hpp"

#include <chrono>
#include <string>

#include "common/context.hpp"
#include "common/id_utils.hpp"
#include "common/log_context.hpp"
#include "common/logger.hpp"
#include "common/query_mask.hpp"
#include "ops/health_routes.hpp"
#include "record/time.hpp"

namespace app {
namespace {

constexpr std::string_view kRequestIdHeader = "X-Request-Id";
constexpr std::size_t kMaxRequestIdLength = 128;

// Ids from a proxy go into log lines and headers: only short ids of plain characters are taken.
bool WellFormedRequestId(std::string_view id) {
  if (id.empty() || id.size() > kMaxRequestIdLength) return false;
  for (const char c : id) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == ':';
    if (!plain) return false;
  }
  return true;
}

}  // namespace

common::Level RequestLogLevel(std::string_view path, int status) {
  // A balancer probes every few seconds: successful probes stay out of the INFO log.
  if (status < 400 && ops::IsProbePath(path)) return common::Level::Debug;
  if (status >= 500) return common::Level::Error;
  if (status >= 400) return common::Level::Warn;
  return common::Level::Info;
}

std::string LoggedPart(std::string_view text) {
  constexpr std::size_t kMaxBytes = 1024;
  if (text.size() <= kMaxBytes) return std::string(text);
  // Cut on a character boundary, so the line stays UTF-8.
  std::size_t cut = kMaxBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

web::Handler requestLogMiddleware(TrustedPeerCheck fromTrustedProxy) {
  return [fromTrustedProxy = std::move(fromTrustedProxy)](web::Context& c) {
    const auto start = std::chrono::steady_clock::now();
    std::string requestId;
    if (fromTrustedProxy && fromTrustedProxy(c)) {
      requestId = c.header(kRequestIdHeader);
      if (!WellFormedRequestId(requestId)) requestId.clear();
    }
    if (requestId.empty()) requestId = common::NewUUID();
    c.setHeader(kRequestIdHeader, requestId);

    const common::RequestIdScope scope(requestId);
    c.next();

    const auto elapsed = std::chrono::steady_clock::now() - start;
    const int status = c.statusCode();
    // A client decides how long its path and query are: the log keeps at most 1 KiB of each.
    const std::string query = LoggedPart(common::MaskQuery(c.rawQuery()));
    const std::string path = LoggedPart(c.path());
    const std::string userId = common::GetLoginUserID(c);
    std::string target = path;
    if (!query.empty()) target += "?" + query;
    std::string message = fmt::format("{} {} {} {} {}", c.method(), target, status,
                                      record::FormatDuration(elapsed), c.clientIp());
    if (!userId.empty()) message += " user=" + userId;
    common::WriteRequestLog(
        RequestLogLevel(c.path(), status), std::move(message),
        {.method = c.method(),
         .path = path,
         .query = query,
         .status = status,
         .latencyMs = std::chrono::duration<double, std::milli>(elapsed).count(),
         .clientIp = c.clientIp(),
         .userId = userId});
  };
}

}  // namespace app
