// The signature guard in front of a dummy API route, driven with a pinned clock.
#include "middleware/security.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/config.hpp"
#include "web/engine.hpp"

namespace {

constexpr std::int64_t kNow = 1750000000000;  // the pinned server clock
constexpr const char* kSignHeader = "X-App-Sign";
// The fixed digests below were computed with this text, so changing it means computing them again.
constexpr const char* kSecret = "s3cret";
// md5 of the timestamp text followed by kSecret, computed outside this code base (md5sum).
constexpr const char* kSignNow = "4edf62f79e34c805f6c4cd468e7bcf34";          // "1750000000000"
constexpr const char* kSignPlusNow = "b6d5d51957710d8e08a19117494538e7";      // "+1750000000000"
// 1750000000000 - 300000 = 1749999700000, the oldest timestamp still accepted at the pinned clock.
constexpr const char* kSignOldest = "e4e466ac451bf3bc458d0ba61a89d4da";       // "1749999700000"
// Serves twice: as a wrong signature while a secret is configured, and as the right one when the
// secret is empty.
constexpr const char* kSignNowNoSecret = "b467282543d6bcab013f36df2e6a7b5d";  // no secret

using Headers = std::vector<std::pair<std::string, std::string>>;

// Joins the text without escaping, so it suits only messages free of quotes and backslashes. The
// body is compared as a whole, which also fixes the key order.
std::string Envelope403(const std::string& message) {
  return R"({"code":403,"message":")" + message + R"(","data":null})";
}

// The guard takes its settings from the process-wide configuration. The fixture keeps a copy of it
// before each test and puts it back afterwards, so these settings don't leak into other tests in
// the same binary.
class SecurityGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = config::AppConfig(); }
  void TearDown() override { config::SetAppConfig(saved_); }

  // Starts from a default record, so nothing from the previous row survives. Call it before Serve,
  // which builds the guard and sends the request.
  static void Configure(bool enable, std::string headerKey, std::string secret) {
    config::AppConfigRecord cfg;
    cfg.Security.Enable = enable;
    cfg.Security.HeaderKey = std::move(headerKey);
    cfg.Security.SecretKey = std::move(secret);
    config::SetAppConfig(std::move(cfg));
  }

  // Serves GET /api/ping through the guard; `reached` tells whether the route handler ran.
  web::Response Serve(
      Headers headers, middleware::MillisClock clock = [] { return kNow; }) {
    // A new engine for each call, so no route or guard from an earlier call is reused.
    web::Engine engine;
    // The guard belongs to the group, so it runs before the handlers registered on it, here the
    // one for /ping.
    web::RouterGroup api = engine.group("/api", {middleware::SecurityMiddleware(std::move(clock))});
    // Reset on each call, because one test serves many requests and would otherwise see the flag
    // of an earlier one.
    reached = false;
    // Capturing `this` is fine because the engine, and the handler with it, ends with this call
    // while the fixture lives on.
    api.GET("/ping", [this](web::Context& c) {
      reached = true;
      c.json(200, R"({"ok":true})");
    });
    // The query string is there to show that it affects neither the route match nor the signature,
    // which covers the timestamp and the secret only.
    return engine.serve(web::Request{"GET", "/api/ping?x=1", std::move(headers), "", "10.1.2.3"});
  }

  bool reached = false;

 private:
  config::AppConfigRecord saved_;
};

// Rows are filled by position, so the member order has to match the table. `headers` holds what
// the client sends, whereas `headerKey` is the configured name under which the guard looks for the
// signature.
struct GuardCase {
  const char* name;
  bool enable;
  const char* headerKey;
  const char* secret;
  Headers headers;
  const char* refusal;  // nullptr: the request must pass
};

// The refusals have an order: missing, empty or unreadable headers first, then the age, then the
// signature. The most negative timestamp proves the last step, since its signature is wrong too
// but the answer is that the request expired.
TEST_F(SecurityGuardTest, AnswersEachCase) {
  // The window is 300000 ms in both directions and includes its ends: 1750000000000 -
  // 1749999699999 = 300001 is refused, and so is 300001 ahead, while 240000 ahead passes. The most
  // negative timestamp also guards the age calculation, because subtracting it from the clock in
  // 64 bits would overflow. The signature covers the timestamp exactly as sent, so a leading plus
  // sign must be signed as well, and the comparison is exact in case and length.
  const std::vector<GuardCase> cases = {
      {"guard off, no headers", false, kSignHeader, kSecret, {}, nullptr},
      {"signed now",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, kSignNow}},
       nullptr},
      {"header names are case-insensitive",
       true,
       kSignHeader,
       kSecret,
       {{"x-app-timestamp", "1750000000000"}, {"x-app-sign", kSignNow}},
       nullptr},
      {"no headers", true, kSignHeader, kSecret, {}, "非法请求"},
      {"signature missing",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}},
       "非法请求"},
      {"timestamp missing", true, kSignHeader, kSecret, {{kSignHeader, kSignNow}}, "非法请求"},
      {"timestamp empty",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", ""}, {kSignHeader, kSignNow}},
       "非法请求"},
      {"signature empty",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, ""}},
       "非法请求"},
      {"timestamp letters",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "abc"}, {kSignHeader, kSignNow}},
       "非法请求"},
      {"timestamp with trailing letter",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "12a"}, {kSignHeader, kSignNow}},
       "非法请求"},
      {"timestamp beyond int64",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "9223372036854775808"}, {kSignHeader, kSignNow}},
       "非法请求"},
      {"exactly 300000 ms old",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1749999700000"}, {kSignHeader, kSignOldest}},
       nullptr},
      {"300001 ms old",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1749999699999"},
        {kSignHeader, middleware::generateSign("1749999699999", kSecret)}},
       "请求已过期"},
      {"4 minutes ahead",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000240000"},
        {kSignHeader, middleware::generateSign("1750000240000", kSecret)}},
       nullptr},
      {"300001 ms ahead",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000300001"},
        {kSignHeader, middleware::generateSign("1750000300001", kSecret)}},
       "请求已过期"},
      {"most negative timestamp",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "-9223372036854775808"}, {kSignHeader, kSignNow}},
       "请求已过期"},
      {"plus sign, signed over the text with it",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "+1750000000000"}, {kSignHeader, kSignPlusNow}},
       nullptr},
      {"plus sign, signed without it",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "+1750000000000"}, {kSignHeader, kSignNow}},
       "签名错误"},
      {"upper-case signature",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, "4EDF62F79E34C805F6C4CD468E7BCF34"}},
       "签名错误"},
      {"signature with an extra digit",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, std::string(kSignNow) + "0"}},
       "签名错误"},
      {"signed with another secret",
       true,
       kSignHeader,
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, kSignNowNoSecret}},
       "签名错误"},
      {"empty header key",
       true,
       "",
       kSecret,
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, kSignNow}},
       "非法请求"},
      {"empty secret: the timestamp alone",
       true,
       kSignHeader,
       "",
       {{"X-App-Timestamp", "1750000000000"}, {kSignHeader, kSignNowNoSecret}},
       nullptr},
  };
  for (const GuardCase& tc : cases) {
    SCOPED_TRACE(tc.name);
    Configure(tc.enable, tc.headerKey, tc.secret);
    const web::Response resp = Serve(tc.headers);
    if (tc.refusal == nullptr) {
      EXPECT_TRUE(reached);
      EXPECT_EQ(resp.status, 200);
      EXPECT_EQ(resp.body, R"({"ok":true})");
    } else {
      // Checking the status alone would not show that the handler stayed untouched, so the flag is
      // checked as well.
      EXPECT_FALSE(reached) << "the chain must stop at the guard";
      EXPECT_EQ(resp.status, 403);
      EXPECT_EQ(resp.body, Envelope403(tc.refusal));
    }
  }
}

// Uses the real clock on both sides, which would expose a difference in unit between UnixMillisNow
// and the guard's window. The test has to get from taking the timestamp to the last request within
// 300 seconds.
TEST_F(SecurityGuardTest, SignedRequestPassesAgainstTheRealClock) {
  Configure(true, kSignHeader, kSecret);
  // Kept as text because the same characters have to be signed and sent.
  const std::string ts = std::to_string(middleware::UnixMillisNow());
  const web::Response resp =
      Serve({{"X-App-Timestamp", ts}, {kSignHeader, middleware::generateSign(ts, kSecret)}},
            middleware::UnixMillisNow);
  EXPECT_TRUE(reached);
  EXPECT_EQ(resp.status, 200);
  // Replaying the same signed request within the window passes again: no replay record.
  Serve({{"X-App-Timestamp", ts}, {kSignHeader, middleware::generateSign(ts, kSecret)}},
        middleware::UnixMillisNow);
  EXPECT_TRUE(reached);
}

// "a" with "bc" gives the digest of "abc", so the two parts are joined in this order with no
// separator. The last two rows tie the function to the fixed digests used in the guard cases.
TEST(GenerateSign, IsLowerHexMd5OfTimestampThenSecret) {
  EXPECT_EQ(middleware::generateSign("", ""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(middleware::generateSign("a", "bc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(middleware::generateSign("1750000000000", "s3cret"), kSignNow);
  EXPECT_EQ(middleware::generateSign("1750000000000", ""), kSignNowNoSecret);
}

// The result is an optional, so that a valid 0 differs from unreadable text. The whole text has to
// be consumed: blanks at either end, a second sign, hexadecimal, fractions and exponents are all
// refused instead of being read up to the first odd character.
TEST(ParseTimestamp, AcceptsOptionalSignThenDigitsWithinInt64) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  // Both ends of the 64-bit range are read exactly, and one step beyond either end gives no value
  // rather than a clamped or wrapped number. Leading zeros are plain decimal, so "007" is 7.
  const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
      {"1750000000000", 1750000000000},
      {"+1750000000000", 1750000000000},
      {"-5", -5},
      {"007", 7},
      {"+0", 0},
      {"9223372036854775807", kMax},
      {"-9223372036854775808", kMin},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-5", std::nullopt},
      {"++5", std::nullopt},
      {"--5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1_000", std::nullopt},
      {"0x10", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const auto& [text, want] : cases) {
    EXPECT_EQ(middleware::ParseTimestamp(text), want) << '"' << text << '"';
  }
}

}  // namespace
