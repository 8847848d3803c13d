/*
 * Adds cross-origin headers for permitted origins and answers OPTIONS requests itself. The origin
 * list and the allowed-headers string are fixed when the handler is built, so a request never
 * rereads the configuration. A refused origin merely goes without the headers: its other requests
 * still run down the chain, so this does not control access.
 */
#include "middleware/cors.hpp"

#include <boost/beast/core/string.hpp>

#include <algorithm>
#include <string_view>
#include <utility>

#include "config/config.hpp"
#include "middleware/security.hpp"

namespace middleware {

namespace {

constexpr const char* kDefaultSignatureHeader = "X-App-Sign";

// Scheme and host of an origin are case-insensitive; browsers send them in lower case.
bool IsAllowed(const std::vector<std::string>& allowed, std::string_view origin) {
  // An entry must equal the whole origin, port included; wildcards and suffixes are not
  // understood.
  return allowed.empty() || std::ranges::any_of(allowed, [origin](const std::string& entry) {
           return boost::beast::iequals(entry, origin);
         });
}

}  // namespace

CorsPolicy CorsPolicyFromConfig() {
  const auto& cfg = config::AppConfig();
  return {cfg.Security.HeaderKey, cfg.Server.CorsOrigins};
}

web::Handler CorsMiddleware() {
  return CorsMiddleware(CorsPolicyFromConfig());
}

web::Handler CorsMiddleware(CorsPolicy policy) {
  // The signed calls send the timestamp and the signature header: both must pass the preflight.
  const std::string allowHeaders =
      std::string("Origin, X-Requested-With, Content-Type, Accept, Authorization, ") +
      kTimestampHeader + ", " +
      (policy.signatureHeader.empty() ? kDefaultSignatureHeader : policy.signatureHeader);
  return [allowed = std::move(policy.allowedOrigins), allowHeaders](web::Context& c) {
    const std::string origin = c.header("Origin");
    if (!origin.empty() && IsAllowed(allowed, origin)) {
      // Echoes the origin rather than "*", which browsers reject when credentials are allowed, as
      // they are below.
      c.setHeader("Access-Control-Allow-Origin", origin);
      c.setHeader("Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, PATCH, DELETE");
      c.setHeader("Access-Control-Allow-Headers", allowHeaders);
      c.setHeader("Access-Control-Expose-Headers",
                  "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, "
                  "Cache-Control, Content-Language, Content-Type");
      c.setHeader("Access-Control-Allow-Credentials", "true");
    }
    // Applies with or without an Origin header, so handlers later in the chain never see OPTIONS.
    if (c.method() == "OPTIONS") {
      c.abortWithStatus(204);
      return;
    }
    c.next();
  };
}

}  // namespace middleware
