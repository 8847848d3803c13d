// /metrics of the running service: off unless enabled, behind basic authentication when a user
// is configured, and counting requests by route pattern (never by raw path).
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "support/service_process.hpp"

namespace {

using test_support::BasicAuthorization;
using test_support::HeaderList;
using test_support::ServiceProcess;

// The value of the first sample line of `name` carrying every label of `labels` (each written
// as key="value"); nullopt when there is none.
std::optional<double> Sample(const std::string& text, const std::string& name,
                             const std::vector<std::string>& labels = {}) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(name + "{") && !line.starts_with(name + " ")) continue;
    bool all = true;
    for (const auto& label : labels) all = all && line.find(label) != std::string::npos;
    if (all) return std::stod(line.substr(line.rfind(' ') + 1));
  }
  return std::nullopt;
}

TEST(MetricsE2E, OffUnlessEnabled) {
  ServiceProcess service;
  EXPECT_EQ(service.get("/metrics").status, 404);
}

TEST(MetricsE2E, CountsRequestsByRoutePatternBehindBasicAuthentication) {
  ServiceProcess service({.overrides = {{"metrics.enable", "true"},
                                        {"metrics.user", "prometheus"},
                                        {"metrics.password", "scrape-pass"}}});
  const HeaderList good = {{"Authorization", BasicAuthorization("prometheus", "scrape-pass")}};
  for (const HeaderList& refused :
       {HeaderList{}, HeaderList{{"Authorization", BasicAuthorization("prometheus", "wrong")}}}) {
    const auto res = service.get("/metrics", refused);
    EXPECT_EQ(res.status, 401);
    EXPECT_EQ(res.body.find("artadvisor_"), std::string::npos);
  }

  // Two users' ids, one route pattern: the raw path never becomes a label.
  EXPECT_EQ(service.get("/api/sys-users/1001").status, 401);
  EXPECT_EQ(service.get("/api/sys-users/1002").status, 401);
  const auto scrape = service.get("/metrics", good);
  ASSERT_EQ(scrape.status, 200);
  EXPECT_EQ(scrape.header("Content-Type").value_or("").rfind("text/plain", 0), 0u);
  const std::string& text = scrape.body;
  EXPECT_EQ(Sample(text, "artadvisor_http_requests_total",
                   {R"(method="GET")", R"(route="/api/sys-users/:id")", R"(status="401")"}),
            2.0)
      << text;
  EXPECT_EQ(text.find("/api/sys-users/1001"), std::string::npos);
  EXPECT_EQ(Sample(text, "artadvisor_http_request_duration_seconds_count",
                   {R"(route="/api/sys-users/:id")"}),
            2.0);
  // The refused scrapes were counted too, under their own route.
  EXPECT_EQ(
      Sample(text, "artadvisor_http_requests_total", {R"(route="/metrics")", R"(status="401")"}),
      2.0);

  // The store and process figures are there (start-up ran statements on the pool).
  for (const auto& [name, labels] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"artadvisor_db_pool_connections", {R"(state="idle")"}},
           {"artadvisor_db_pool_connections", {R"(state="in_use")"}},
           {"artadvisor_db_statement_duration_seconds_count", {}},
           {"artadvisor_redis_errors_total", {}},
           {"process_resident_memory_bytes", {}},
           {"process_open_fds", {}},
           {"process_threads", {}}}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(Sample(text, name, labels).has_value()) << text;
  }
  EXPECT_GT(Sample(text, "process_resident_memory_bytes").value_or(0), 0);
  EXPECT_GT(Sample(text, "process_threads").value_or(0), 1);
}

}  // namespace
