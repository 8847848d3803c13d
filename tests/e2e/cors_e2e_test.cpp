// CORS answers of the built server as its configuration file sets them: security.header_key is
// named in Access-Control-Allow-Headers, server.cors_origins limits which origins get headers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/http_client.hpp"
#include "support/service_process.hpp"

namespace {

using test_support::HeaderList;
using test_support::ServiceProcess;

struct Probe {
  std::string origin;
  // The signature header the answers name; nullopt: the answers carry no CORS header.
  std::optional<std::string> signatureHeader;
};

struct Configuration {
  std::string name;
  std::vector<std::pair<std::string, std::string>> overrides;
  std::vector<Probe> probes;
};

void ExpectCors(const test_support::HttpResponse& res, const Probe& probe) {
  for (const auto& [name, value] : test_support::ExpectedCorsHeaders(
           probe.origin, probe.signatureHeader.value_or("X-App-Sign"))) {
    if (probe.signatureHeader) {
      EXPECT_EQ(res.header(name).value_or("<absent>"), value) << name;
    } else {
      EXPECT_FALSE(res.header(name)) << name << ": " << res.header(name).value_or("");
    }
  }
}

TEST(CorsE2E, HeadersFollowTheConfiguredOriginsAndSignatureHeader) {
  const std::vector<Configuration> configurations = {
      {"default", {}, {{"http://front.example", "X-App-Sign"}}},
      {"custom header_key",
       {{"security.header_key", "X-Shop-Signature"}},
       {{"http://front.example", "X-Shop-Signature"}}},
      {"allow-list",
       {{"server.cors_origins", R"(["https://app.example", "http://localhost:5173"])"}},
       {{"https://app.example", "X-App-Sign"},
        {"http://localhost:5173", "X-App-Sign"},
        {"https://evil.example", std::nullopt}}},
  };
  for (const auto& setup : configurations) {
    SCOPED_TRACE(setup.name);
    ServiceProcess service({.overrides = setup.overrides});
    for (const auto& probe : setup.probes) {
      SCOPED_TRACE(probe.origin);
      // The preflight of a signed PATCH: answered 204 before any guard, allowed or not.
      const auto preflight = service.call(
          "OPTIONS", "/api/zq-volunteers/some-id",
          HeaderList{
              {"Origin", probe.origin},
              {"Access-Control-Request-Method", "PATCH"},
              {"Access-Control-Request-Headers", "content-type, x-app-timestamp, x-app-sign"}});
      EXPECT_EQ(preflight.status, 204);
      EXPECT_EQ(preflight.body, "");
      ExpectCors(preflight, probe);

      // The actual call: answered as without CORS, with or without the headers.
      const auto call = service.get("/api/nope", {{"Origin", probe.origin}});
      EXPECT_EQ(call.status, 404);
      ExpectCors(call, probe);
    }
  }
}

}  // namespace
