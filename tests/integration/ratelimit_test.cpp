// The rate limiter against the real test Redis, with a pinned clock where the window matters.
#include "middleware/ratelimit.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "cache/redis.hpp"
#include "common/logger.hpp"
#include "config/config.hpp"
#include "config/connections.hpp"
#include "support/test_env.hpp"
#include "web/engine.hpp"

namespace {

// Goes into each request and into the keys from KeyOf. If the two differed, Card and Exists would
// look at a key the limiter does not write.
constexpr const char* kClientIp = "10.9.8.7";
// Compared with the whole body, so the order of the JSON fields counts as well as the text.
constexpr const char* kRefusalBody = R"({"code":429,"data":null,"message":"操作过快，请稍后再试"})";

// The configuration is process-wide and Redis is shared, so the fixture restores the first and
// deletes what it touched in the second. Requests go through redis_, while checks and cleanup go
// through inspector_.
class RateLimitTest : public ::testing::Test {
 protected:
  // The configuration is saved before the assertion that can fail: GoogleTest runs TearDown after
  // a fatal failure in SetUp too, and TearDown writes savedConfig_ back.
  void SetUp() override {
    savedConfig_ = config::AppConfig();
    redis_ = test_support::OpenTestRedis();
    inspector_ = test_support::OpenTestRedis();
    ASSERT_TRUE(inspector_->ping().ok()) << "test Redis not reachable; start scripts/services";
    // Tests pin the same instants in each run, so entries left by an earlier run would still lie
    // inside the window. A random prefix gives this test counters of its own.
    std::random_device rd;
    prefix_ = "/api/rl-" + std::to_string(rd()) + std::to_string(rd());
  }
  // Deletes through inspector_ because a test may have replaced redis_ with a client that cannot
  // connect.
  void TearDown() override {
    for (const std::string& key : touched_) (void)inspector_->del(key);
    config::SetAppConfig(savedConfig_);
  }

  // Builds on a default record, so settings made before are dropped, not merged. A rule is
  // interval in seconds, then requests admitted: {60, 3} lets three through per minute.
  static void Configure(bool enable, config::RateLimitRule defaultRule) {
    config::AppConfigRecord cfg;
    cfg.RateLimit.Enable = enable;
    cfg.RateLimit.Default = defaultRule;
    config::SetAppConfig(std::move(cfg));
  }

  // A path of this test run, and the counter key the limiter uses for it.
  std::string Path(const std::string& tail) { return prefix_ + tail; }
  // Also notes the key for deletion in TearDown, which is why some tests call it and ignore the
  // result.
  std::string KeyOf(const std::string& path) {
    std::string key = "ratelimit:" + std::string(kClientIp) + ":" + path;
    touched_.push_back(key);
    return key;
  }

  // Serves GET `path` through the limiter; the handler behind it answers 200 "ok".
  web::Response Serve(const std::string& path, middleware::MillisClock clock) {
    // Engine and middleware are rebuilt for each call, so the count that the next call meets is
    // not kept in them.
    web::Engine engine;
    web::RouterGroup api =
        engine.group("/api", {middleware::RateLimitMiddleware(*redis_, std::move(clock))});
    // Cleared first so that true afterwards means this request got past the limiter, not an
    // earlier one.
    reached = false;
    // The path's own route: the counter is kept per matched route pattern.
    api.GET(path.substr(std::string_view("/api").size()), [this](web::Context& c) {
      reached = true;
      c.string(200, "ok");
    });
    // The query string is there to show that it stays out of the key, since KeyOf builds the key
    // from the path alone.
    return engine.serve(web::Request{"GET", path + "?q=1", {}, "", kClientIp});
  }
  web::Response ServeAt(const std::string& path, std::int64_t nowMillis) {
    return Serve(path, [nowMillis] { return nowMillis; });
  }

  // Counts recorded requests, refused ones included. A missing key gives 0, and -1 marks a failed
  // command, so it cannot pass for a count.
  std::int64_t Card(const std::string& key) {
    auto reply = inspector_->command({"ZCARD", key});
    EXPECT_TRUE(reply.ok());
    return reply.ok() ? reply->integer : -1;
  }
  bool Exists(const std::string& key) {
    auto reply = inspector_->command({"EXISTS", key});
    EXPECT_TRUE(reply.ok());
    return reply.ok() && reply->integer == 1;
  }

  // The limiter's client (a test may point it elsewhere) and the test's own view of Redis.
  std::unique_ptr<cache::Redis> redis_;
  std::unique_ptr<cache::Redis> inspector_;
  bool reached = false;

 private:
  config::AppConfigRecord savedConfig_;
  std::string prefix_;
  std::vector<std::string> touched_;
};

TEST_F(RateLimitTest, FourthRequestInTheWindowIsRefusedAndRefusalsStillCount) {
  Configure(true, {60, 3});
  const std::string path = Path("/score");
  const std::string key = KeyOf(path);
  // Scores come from this pinned clock while the key's lifetime runs on the server's own, so an
  // instant in the past does not make the key expire early.
  const std::int64_t t0 = 1750000000000;

  for (int i = 0; i < 3; ++i) {
    const web::Response resp = ServeAt(path, t0 + i * 1000);
    EXPECT_EQ(resp.status, 200) << "request " << i + 1;
    EXPECT_TRUE(reached);
  }
  const web::Response fourth = ServeAt(path, t0 + 3000);
  EXPECT_EQ(fourth.status, 429);
  EXPECT_EQ(fourth.body, kRefusalBody);
  EXPECT_FALSE(reached) << "the chain must stop at the limiter";
  EXPECT_EQ(Card(key), 4);

  // One request a second keeps the client refused: each refusal is recorded too.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(ServeAt(path, t0 + i * 1000).status, 429);
  EXPECT_EQ(Card(key), 8);

  // A whole interval of silence after the last request clears the window.
  EXPECT_EQ(ServeAt(path, t0 + 7000 + 60000).status, 200);
  // The eight entries end at t0 + 7000. At t0 + 67000 the window starts exactly there, so all
  // eight are dropped and just the new request remains.
  EXPECT_EQ(Card(key), 1);
}

// With 60 s, a request at t0 + 59999 has its window start at t0 - 1 and still sees the entry at
// t0; at t0 + 60000 the start equals t0 and the entry is gone.
TEST_F(RateLimitTest, EntriesAtOrBeforeTheWindowStartAreDropped) {
  Configure(true, {60, 1});
  const std::int64_t t0 = 1750000000000;
  const std::string inside = Path("/edge-inside");
  KeyOf(inside);
  EXPECT_EQ(ServeAt(inside, t0).status, 200);
  EXPECT_EQ(ServeAt(inside, t0 + 59999).status, 429);

  // Needs a fresh path: the refused request at t0 + 59999 was recorded as well and would still
  // fill the first counter at t0 + 60000.
  const std::string atStart = Path("/edge-at-start");
  KeyOf(atStart);
  EXPECT_EQ(ServeAt(atStart, t0).status, 200);
  EXPECT_EQ(ServeAt(atStart, t0 + 60000).status, 200);
}

// The three requests lie within two milliseconds, so with a shared counter the second would
// already be refused.
TEST_F(RateLimitTest, EachPathHasItsOwnCounter) {
  Configure(true, {60, 1});
  const std::string first = Path("/records/1");
  const std::string second = Path("/records/2");
  KeyOf(first);
  KeyOf(second);
  EXPECT_EQ(ServeAt(first, 1750000000000).status, 200);
  EXPECT_EQ(ServeAt(second, 1750000000001).status, 200);
  EXPECT_EQ(ServeAt(first, 1750000000002).status, 429);
}

// A request counts itself before the comparison: 1 is more than 0, so it is refused yet stays
// recorded. Zero does not mean unlimited.
TEST_F(RateLimitTest, ZeroMaxRequestsRefusesEveryRequest) {
  Configure(true, {60, 0});
  const std::string path = Path("/none");
  const std::string key = KeyOf(path);
  const web::Response resp = ServeAt(path, 1750000000000);
  EXPECT_EQ(resp.status, 429);
  EXPECT_EQ(resp.body, kRefusalBody);
  EXPECT_FALSE(reached);
  EXPECT_EQ(Card(key), 1);
}

// With a limit of 1, the second request would be refused if the first one's entry were still
// there, so three admissions show that nothing is carried over.
TEST_F(RateLimitTest, ZeroIntervalLetsEveryRequestThroughAndLeavesNoKey) {
  Configure(true, {0, 1});
  const std::string path = Path("/nowindow");
  const std::string key = KeyOf(path);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ServeAt(path, 1750000000000 + i).status, 200) << "request " << i + 1;
  }
  EXPECT_FALSE(Exists(key)) << "EXPIRE 0 deletes the key at once";
}

TEST_F(RateLimitTest, KeyHoldsOneMemberPerRequestScoredByItsMillisecondAndLivesForTheInterval) {
  Configure(true, {45, 10});
  const std::string path = Path("/content");
  const std::string key = KeyOf(path);

  // The first request uses the real clock, so its score can be checked just as a range between two
  // readings taken around it.
  const std::int64_t before = middleware::UnixMillisNow();
  EXPECT_EQ(Serve(path, middleware::UnixMillisNow).status, 200);
  const std::int64_t after = middleware::UnixMillisNow();
  // Two requests in one millisecond are two members with the same score.
  EXPECT_EQ(ServeAt(path, after + 5).status, 200);
  EXPECT_EQ(ServeAt(path, after + 5).status, 200);

  // The reply is flat and sorted by score: members at even indexes, scores at odd ones. The real
  // request comes first because the other two are scored five milliseconds after it.
  auto members = inspector_->command({"ZRANGE", key, "0", "-1", "WITHSCORES"});
  ASSERT_TRUE(members.ok());
  ASSERT_EQ(members->elements.size(), 6u);  // member, score three times
  const std::int64_t first = std::stoll(members->elements[1].str);
  EXPECT_GE(first, before);
  EXPECT_LE(first, after);
  EXPECT_EQ(members->elements[3].str, std::to_string(after + 5));
  EXPECT_EQ(members->elements[5].str, std::to_string(after + 5));
  // A sorted set holds a member once, so two requests with the same member would merge into one
  // and be undercounted.
  EXPECT_NE(members->elements[2].str, members->elements[4].str);

  // TTL answers -1 for a key without expiry and -2 for a missing key, so the check above zero
  // catches both.
  auto ttl = inspector_->command({"TTL", key});
  ASSERT_TRUE(ttl.ok());
  EXPECT_GT(ttl->integer, 0);
  EXPECT_LE(ttl->integer, 45);
}

TEST_F(RateLimitTest, FastSequentialRequestsAreEachCounted) {
  Configure(true, {60, 3});
  struct Case {
    const char* name;
    middleware::MillisClock clock;
  };
  const std::vector<Case> cases = {
      {"one pinned millisecond", [] { return std::int64_t{1750000000000}; }},
      {"the wall clock", middleware::UnixMillisNow},
  };
  // The index goes into the path so that the second case does not start on the four entries of the
  // first.
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    const std::string path = Path("/fast-" + std::to_string(n));
    const std::string key = KeyOf(path);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Serve(path, c.clock).status, 200) << "request " << i + 1;
    EXPECT_EQ(Serve(path, c.clock).status, 429);
    EXPECT_EQ(Card(key), 4);
  }
}

// Calls the check directly from eight threads over one client. Of 80 calls exactly 25 may pass and
// 80 must be recorded; if counting and adding were separate steps, threads could read the same
// count and more would get in.
TEST_F(RateLimitTest, ParallelRequestsAreCountedExactly) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 10;
  constexpr std::int64_t kLimit = 25;
  // Taken before the threads start, because KeyOf appends to touched_ without a lock.
  const std::string key = KeyOf(Path("/parallel"));
  const config::RateLimitRule rule{60, kLimit};
  const std::int64_t now = 1750000000000;
  std::atomic<int> admitted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kPerThread; ++i) {
        if (middleware::checkRateLimit(*redis_, key, rule, now)) ++admitted;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(admitted.load(), kLimit);
  EXPECT_EQ(Card(key), kThreads * kPerThread);
}

TEST_F(RateLimitTest, ScriptIsLoadedAgainAfterTheServerForgetsIt) {
  Configure(true, {60, 1});
  const std::string path = Path("/flushed");
  KeyOf(path);
  EXPECT_EQ(ServeAt(path, 1750000000000).status, 200);
  // The flush empties the script cache of the whole server, not just what this test loaded.
  ASSERT_TRUE(inspector_->command({"SCRIPT", "FLUSH"}).ok());
  // Still counted (not failing open): the refusal shows the script ran.
  EXPECT_EQ(ServeAt(path, 1750000000001).status, 429);
}

TEST_F(RateLimitTest, SwitchedOffLeavesRedisUntouched) {
  // The rule would refuse everything, so a 200 shows that the switch is looked at before the rule.
  Configure(false, {60, 0});
  const std::string path = Path("/off");
  const std::string key = KeyOf(path);
  EXPECT_EQ(ServeAt(path, 1750000000000).status, 200);
  EXPECT_TRUE(reached);
  EXPECT_FALSE(Exists(key));
}

// Opens the process-wide log in the test log directory when nobody in this test binary has
// opened it yet, and returns its file; nullopt when it was already open elsewhere.
std::optional<std::string> OpenProcessLogHere() {
  config::AppConfigRecord cfg = config::AppConfig();
  cfg.Log = {"error", test_support::TestConfig().Log.Dir, false};
  config::SetAppConfig(cfg);
  // The log path is learnt from the line InitLogger prints when it opens the file. Without that
  // line the log was already open elsewhere.
  testing::internal::CaptureStdout();
  common::InitLogger();
  const std::string printed = testing::internal::GetCapturedStdout();
  constexpr std::string_view kOpened = "日志文件: ";
  const auto at = printed.find(kOpened);
  if (at == std::string::npos) return std::nullopt;
  const auto end = printed.find('\n', at);
  return printed.substr(at + kOpened.size(), end - at - kOpened.size());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(RateLimitTest, UnreachableRedisLetsRequestsThroughAndLogsTheFailure) {
  // Must come before Configure, which replaces the whole record and with it the log settings made
  // here.
  const std::optional<std::string> logFile = OpenProcessLogHere();
  Configure(true, {60, 0});  // would refuse everything if Redis answered
  cache::Options closed;
  // A loopback port where no Redis is expected, with a short dial timeout so that the two requests
  // do not hold up the run.
  closed.addr = "127.0.0.1:1";
  closed.dialTimeout = std::chrono::milliseconds(500);
  redis_ = cache::Redis::Create(closed);
  const std::string path = Path("/down");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(ServeAt(path, 1750000000000 + i).status, 200);
    EXPECT_TRUE(reached);
  }
  // When the log was opened elsewhere its path is unknown, and just the passing through is
  // checked.
  if (logFile) {
    const std::string log = ReadFile(*logFile);
    EXPECT_NE(log.find("[ERROR]</span> 限流检查失败: "), std::string::npos) << log;
  }
}

}  // namespace

namespace {

// Paths a client varies at will (an id of 1 KiB, a counter) share their route's one counter:
// the keys, and so Redis, no longer grow with what the client writes.
TEST_F(RateLimitTest, PathsOfOneRouteShareOneCounterWhateverTheyHold) {
  // Far above the 200 requests sent, so that refusals cannot disturb the count.
  Configure(true, {60, 1000});
  web::Engine engine;
  web::RouterGroup api = engine.group(
      "/api",
      {middleware::RateLimitMiddleware(*redis_, [] { return std::int64_t{1750000000000}; })});
  const std::string route = Path("/volunteer/:id").substr(std::string_view("/api").size());
  api.GET(route, [](web::Context& c) { c.string(200, "ok"); });
  // The key holds the pattern with ":id" as written, not the value sent for it.
  const std::string key = KeyOf("/api" + route);
  const std::string padding(1024, 'x');
  for (int i = 0; i < 200; ++i) {
    const auto resp = engine.serve(
        web::Request{"GET", Path("/volunteer/") + std::to_string(i) + padding, {}, "", kClientIp});
    ASSERT_EQ(resp.status, 200);
  }
  EXPECT_EQ(Card(key), 200);
  // Searches under the run's prefix, so a key made from a concrete path would show up here as a
  // second one.
  auto keys =
      inspector_->command({"KEYS", "ratelimit:" + std::string(kClientIp) + ":" + Path("") + "*"});
  ASSERT_TRUE(keys.ok());
  EXPECT_EQ(keys->elements.size(), 1u) << "one key for the route, none per path";
}

}  // namespace
