#pragma once
// Cross-origin headers, so that a browser front end on another origin can call the API.
#include <string>
#include <vector>

#include "web/context.hpp"

namespace middleware {

struct CorsPolicy {
  // The signature header browsers must be allowed to send (security.header_key); X-App-Sign
  // when empty.
  std::string signatureHeader;
  // The origins that get CORS headers (server.cors_origins), as browsers send them
  // ("https://app.example.com"); empty: every Origin is reflected.
  std::vector<std::string> allowedOrigins;
};

// The policy of the loaded configuration (AppConfig()).
CorsPolicy CorsPolicyFromConfig();

// Answers requests whose Origin the policy allows with the CORS headers; a preflight OPTIONS ends
// here with 204 (without CORS headers when the origin is not allowed, so the browser refuses).
web::Handler CorsMiddleware(CorsPolicy policy);
// Same, with CorsPolicyFromConfig() taken once, at the call.
web::Handler CorsMiddleware();

}  // namespace middleware
