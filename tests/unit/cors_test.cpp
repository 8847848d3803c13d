// The CORS middleware in front of a dummy route: which requests get the headers, what they say
// (allowed methods, the signature headers of the configured name) and the preflight answer.
#include "middleware/cors.hpp"

#include <gtest/gtest.h>

#include <boost/beast/core/string.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/config.hpp"
#include "web/engine.hpp"

namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Compared as one whole string, so the order of the methods and the comma-space separators are
// part of what the test pins.
constexpr const char* kAllowMethods = "POST, GET, OPTIONS, PUT, PATCH, DELETE";
// Ends in a comma and a space so that the signature header's name can be appended directly, giving
// "..., X-App-Timestamp, X-App-Sign" for the default policy.
constexpr const char* kAllowHeadersStem =
    "Origin, X-Requested-With, Content-Type, Accept, Authorization, X-App-Timestamp, ";
constexpr const char* kExposeHeaders =
    "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, Cache-Control, "
    "Content-Language, Content-Type";

// Scans the headers in order and returns a copy of the first value whose name matches without
// regard to case. The empty optional keeps a missing header apart from one that is present with an
// empty value.
std::optional<std::string> HeaderOf(const web::Response& r, std::string_view name) {
  for (const auto& [key, value] : r.headers)
    if (boost::beast::iequals(key, name)) return value;
  return std::nullopt;
}

// The five headers an allowed origin gets, with the signature header of that policy.
Headers CorsHeadersFor(const std::string& origin, const std::string& signatureHeader) {
  return {{"Access-Control-Allow-Origin", origin},
          {"Access-Control-Allow-Methods", kAllowMethods},
          {"Access-Control-Allow-Headers", kAllowHeadersStem + signatureHeader},
          {"Access-Control-Expose-Headers", kExposeHeaders},
          {"Access-Control-Allow-Credentials", "true"}};
}

// The flag stays false when the middleware answers by itself, which the response alone would not
// prove.
struct Served {
  web::Response response;
  bool reachedRoute = false;
};

// Builds a new engine for the call, so neither the policy nor the route flag of one case can carry
// over into the next.
Served Serve(middleware::CorsPolicy policy, const std::string& method,
             const std::optional<std::string>& origin) {
  web::Engine engine;
  // The middleware is global, not tied to a route: no OPTIONS route is registered below, yet a
  // preflight has to be answered.
  engine.useGlobal(middleware::CorsMiddleware(std::move(policy)));
  Served served;
  // Captures the local result by reference. That holds because the engine runs the handler inside
  // serve(), before this function returns.
  const auto route = [&served](web::Context& c) {
    served.reachedRoute = true;
    c.string(200, "ok");
  };
  engine.GET("/api/ping", route);
  engine.PATCH("/api/ping", route);
  Headers headers;
  // A case without an origin sends no Origin header at all, which is different from sending an
  // empty one.
  if (origin) headers.emplace_back("Origin", *origin);
  // A browser's preflight names the method it intends to use. PATCH is one of the two methods the
  // route is registered for.
  if (method == "OPTIONS") headers.emplace_back("Access-Control-Request-Method", "PATCH");
  served.response =
      engine.serve(web::Request{method, "/api/ping", std::move(headers), "", "192.0.2.1"});
  return served;
}

struct CorsCase {
  std::string name;
  middleware::CorsPolicy policy;
  std::string method;
  std::optional<std::string> origin;
  // The signature header named in Allow-Headers; nullopt: no CORS header at all.
  std::optional<std::string> signatureHeader;
};

TEST(CorsMiddleware, AnswersEachOriginAsThePolicySays) {
  const middleware::CorsPolicy byDefault{};
  const middleware::CorsPolicy customHeader{"X-Shop-Signature", {}};
  const middleware::CorsPolicy allowList{"", {"https://app.example", "http://localhost:5173"}};
  const std::vector<CorsCase> cases = {
      {"default: any origin is reflected", byDefault, "GET", "http://any.example", "X-App-Sign"},
      {"default: preflight", byDefault, "OPTIONS", "http://any.example", "X-App-Sign"},
      {"default: no Origin, no headers", byDefault, "GET", std::nullopt, std::nullopt},
      {"custom header_key is named", customHeader, "PATCH", "http://any.example",
       "X-Shop-Signature"},
      {"custom header_key: preflight", customHeader, "OPTIONS", "http://any.example",
       "X-Shop-Signature"},
      {"allow-list: listed origin", allowList, "GET", "https://app.example", "X-App-Sign"},
      {"allow-list: second listed origin, preflight", allowList, "OPTIONS", "http://localhost:5173",
       "X-App-Sign"},
      {"allow-list: scheme and host without case", allowList, "GET", "HTTPS://App.Example",
       "X-App-Sign"},
      {"allow-list: unlisted origin", allowList, "GET", "https://evil.example", std::nullopt},
      {"allow-list: unlisted origin, preflight", allowList, "OPTIONS", "https://evil.example",
       std::nullopt},
      {"allow-list: other scheme is another origin", allowList, "GET", "http://app.example",
       std::nullopt},
      {"allow-list: other port is another origin", allowList, "GET", "https://app.example:8443",
       std::nullopt},
      {"allow-list: no Origin", allowList, "GET", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Served served = Serve(c.policy, c.method, c.origin);
    // A preflight ends in the middleware with 204, allowed or not; other requests go on.
    if (c.method == "OPTIONS") {
      EXPECT_EQ(served.response.status, 204);
      EXPECT_EQ(served.response.body, "");
      EXPECT_FALSE(served.reachedRoute);
    } else {
      EXPECT_EQ(served.response.status, 200);
      EXPECT_TRUE(served.reachedRoute);
    }
    // Walks the same five names whether the origin is allowed or not, so a refused origin is
    // checked for the absence of each of them. The "X-App-Sign" passed here does not affect the
    // outcome: the Allow-Headers branch builds its expected value from the case itself.
    for (const auto& [name, value] : CorsHeadersFor(c.origin.value_or(""), "X-App-Sign")) {
      const auto got = HeaderOf(served.response, name);
      if (!c.signatureHeader) {
        EXPECT_FALSE(got) << name << ": " << got.value_or("");
      } else if (name == "Access-Control-Allow-Headers") {
        // The "<absent>" fallback turns a missing header into a readable mismatch instead of
        // reading an empty optional.
        EXPECT_EQ(got.value_or("<absent>"), kAllowHeadersStem + *c.signatureHeader);
      } else {
        EXPECT_EQ(got.value_or("<absent>"), value) << name;
      }
    }
  }
}

// The configuration's keys reach the policy: security.header_key and server.cors_origins.
TEST(CorsMiddleware, PolicyComesFromTheConfiguration) {
  // The configuration is shared by the whole process, so a copy is kept and put back below.
  // Otherwise later tests in the same binary would run with this test's settings.
  const config::AppConfigRecord saved = config::AppConfig();
  auto parsed = config::ParseConfig(
      "server:\n  cors_origins: [\"https://app.example\", \"https://admin.example\"]\n"
      "security:\n  header_key: X-Shop-Signature\n");
  // A failure here leaves the test before the configuration is replaced, so there is nothing to
  // restore on that path.
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  config::SetAppConfig(std::move(*parsed));
  // Has to run between the two SetAppConfig calls, since it takes its values from whatever
  // configuration is installed at that moment.
  const middleware::CorsPolicy policy = middleware::CorsPolicyFromConfig();
  config::SetAppConfig(saved);
  EXPECT_EQ(policy.signatureHeader, "X-Shop-Signature");
  EXPECT_EQ(policy.allowedOrigins,
            (std::vector<std::string>{"https://app.example", "https://admin.example"}));

  // Leaving the key out is valid and gives an empty list, while a single string in place of a list
  // is a parse error and is not taken as a list of one.
  const auto absent = config::ParseConfig("server:\n  port: 8080\n");
  ASSERT_TRUE(absent.ok());
  EXPECT_TRUE(absent->Server.CorsOrigins.empty());
  EXPECT_FALSE(config::ParseConfig("server:\n  cors_origins: https://app.example\n").ok());
}

}  // namespace
