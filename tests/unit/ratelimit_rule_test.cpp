// Rule choice and counter key of the rate limiter (no Redis involved).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/context.hpp"
#include "common/login_user.hpp"
#include "config/config.hpp"
#include "middleware/ratelimit.hpp"
#include "web/context.hpp"

namespace {

// Rules told apart by their MaxRequests.
config::RateLimitConfig SampleConfig() {
  config::RateLimitConfig cfg;
  cfg.Enable = true;
  cfg.Default = {60, 100};
  cfg.Rules = {
      {"/api/u", {60, 1}},
      {"/api/user", {60, 2}},
      {"/api/user/auth/login", {60, 3}},
      {"/api/zq-school-majors", {30, 4}},
  };
  return cfg;
}

TEST(RateLimitRule, ExactKeyThenLongestPrefixThenDefault) {
  const config::RateLimitConfig cfg = SampleConfig();
  struct Case {
    const char* path;
    std::int64_t wantMax;
  };
  const std::vector<Case> cases = {
      {"/api/user/auth/login", 3},        // exact
      {"/api/u", 1},                      // exact, shorter than other keys
      {"/api/user/auth/logout", 2},       // "/api/user" beats the shorter "/api/u"
      {"/api/user/auth/login/again", 3},  // longest prefix is the login key itself
      {"/api/users", 2},                  // prefixes are plain text, not path segments
      {"/api/up", 1},
      {"/api/zq-school-majors/42", 4},
      {"/api/sys/auth/login", 100},  // no rule: default
      {"/api", 100},
  };
  for (const Case& tc : cases) {
    const config::RateLimitRule rule = middleware::getRule(tc.path, cfg);
    EXPECT_EQ(rule.MaxRequests, tc.wantMax) << tc.path;
  }
  EXPECT_EQ(middleware::getRule("/api/zq-school-majors/42", cfg).Interval, 30);
}

TEST(RateLimitRule, NoRulesMeansTheDefaultEvenWhenItIsZero) {
  config::RateLimitConfig cfg;
  const config::RateLimitRule rule = middleware::getRule("/api/user/score", cfg);
  EXPECT_EQ(rule.Interval, 0);
  EXPECT_EQ(rule.MaxRequests, 0);
}

TEST(RateLimitKey, IsClientIpAndUnmatchedUnlessALoginUserOrARouteIsKnown) {
  // No route matched: one fixed word, whatever the path held.
  web::Context anonymous(
      web::Request{"GET", "/api/nope/" + std::string(60000, 'x'), {}, "", "10.0.0.7"}, "10.0.0.7");
  EXPECT_EQ(middleware::getRateLimitKey(anonymous), "ratelimit:10.0.0.7:unmatched");

  web::Context loggedIn(web::Request{"GET", "/api/user/score", {}, "", "10.0.0.7"}, "10.0.0.7");
  common::LoginUser user;
  user.ID = "5f0c2a7e-1111-4222-8333-944445555666";
  loggedIn.set(common::kLoginUserKey, user);
  EXPECT_EQ(middleware::getRateLimitKey(loggedIn),
            "ratelimit:5f0c2a7e-1111-4222-8333-944445555666:unmatched");
}

}  // namespace
