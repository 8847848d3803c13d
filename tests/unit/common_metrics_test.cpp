#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/metrics.hpp"

namespace common::metrics {
namespace {

using namespace std::chrono_literals;

// The added newline pins the end of the value, so an expected 2 does not match a line ending in
// 20.
bool Has(const std::string& text, const std::string& line) {
  return text.find(line + "\n") != std::string::npos;
}

TEST(Metrics, LabelsStayBoundedWhateverTheClientSends) {
  // A made-up method and an unmatched path: neither may become a label value of its own.
  ObserveRequest("BREW", "", 404, 3ms);
  // Both unknown methods land in the same series, which is why its count is 2.
  ObserveRequest("PROPFIND", "", 404, 3ms);
  const std::string text = CollectText();
  EXPECT_TRUE(Has(
      text, R"(artadvisor_http_requests_total{method="OTHER",route="unmatched",status="404"} 2)"))
      << text;
  EXPECT_EQ(text.find("BREW"), std::string::npos);
}

TEST(Metrics, RequestsOfManyThreadsAreSummedIntoOneSeries) {
  // Each thread counts on its own: the collected text must still be one series per label set,
  // its histogram holding a value equal to a bound in that bound's bucket.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 250; ++i) ObserveRequest("GET", "/api/test/summed", 200, 5ms);
    });
  for (auto& t : threads) t.join();
  ObserveRequest("GET", "/api/test/summed", 200, 20ms);
  const std::string text = CollectText();
  EXPECT_TRUE(Has(
      text,
      R"(artadvisor_http_requests_total{method="GET",route="/api/test/summed",status="200"} 1001)"))
      << text;
  EXPECT_TRUE(Has(
      text,
      R"(artadvisor_http_request_duration_seconds_bucket{route="/api/test/summed",le="0.005"} 1000)"));
  EXPECT_TRUE(Has(
      text,
      R"(artadvisor_http_request_duration_seconds_bucket{route="/api/test/summed",le="0.025"} 1001)"));
  EXPECT_TRUE(Has(
      text,
      R"(artadvisor_http_request_duration_seconds_bucket{route="/api/test/summed",le="+Inf"} 1001)"));
  EXPECT_TRUE(Has(
      text, R"(artadvisor_http_request_duration_seconds_count{route="/api/test/summed"} 1001)"));
}

TEST(Metrics, SavesAreCountedByOutcomeWithTheirCandidates) {
  ObserveSave("saved", 120ms);
  ObserveSave("saved", 80ms);
  ObserveSave("unavailable", 5ms);
  ObserveSaveCandidates(120);
  CountRateLimitRefusal("/api/user/auth/login");
  const std::string text = CollectText();
  EXPECT_TRUE(Has(text, R"(artadvisor_score_saves_total{outcome="saved"} 2)")) << text;
  EXPECT_TRUE(Has(text, R"(artadvisor_score_saves_total{outcome="unavailable"} 1)"));
  EXPECT_TRUE(Has(text, R"(artadvisor_score_save_duration_seconds_count{outcome="saved"} 2)"));
  // Buckets are cumulative by upper bound: 120 candidates exceed 100, leaving that bucket at 0,
  // and fit under 200, which counts 1.
  EXPECT_TRUE(Has(text, R"(artadvisor_score_save_candidates_bucket{le="100"} 0)"));
  EXPECT_TRUE(Has(text, R"(artadvisor_score_save_candidates_bucket{le="200"} 1)"));
  EXPECT_TRUE(Has(text, R"(artadvisor_rate_limit_refusals_total{route="/api/user/auth/login"} 1)"));
}

TEST(Metrics, SampledValuesSharingANameFormOneFamily) {
  // Registered for the life of the process, so the value lives as long.
  static int inUse = 3;
  // The lambda captures nothing and reads the static, so the later change to 4 is visible to it.
  AddSampled({"test_pool_connections", "pool", Kind::Gauge, "state", "in_use",
              [] { return static_cast<double>(inUse); }});
  AddSampled({"test_pool_connections", "pool", Kind::Gauge, "state", "idle", [] { return 7.0; }});
  inUse = 4;  // read at collection time, not when registered
  const std::string text = CollectText();
  EXPECT_TRUE(Has(text, R"(test_pool_connections{state="in_use"} 4)")) << text;
  EXPECT_TRUE(Has(text, R"(test_pool_connections{state="idle"} 7)"));
  std::size_t typeLines = 0;
  // Stepping on by one keeps the search from finding the same position forever.
  for (auto at = text.find("# TYPE test_pool_connections "); at != std::string::npos;
       at = text.find("# TYPE test_pool_connections ", at + 1))
    ++typeLines;
  EXPECT_EQ(typeLines, 1u);
}

}  // namespace
}  // namespace common::metrics
