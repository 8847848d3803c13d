#include <gtest/gtest.h>

#include "request_log.hpp"

namespace app {
namespace {

TEST(RequestLogLevel, FollowsTheStatusWithSuccessfulProbesBelowInfo) {
  using common::Level;
  // The lower level for probe paths applies to success only: /healthz with 200 is Debug, but a
  // failing /readyz or a refused /metrics ranks like any other request.
  const struct {
    const char* path;
    int status;
    Level level;
  } cases[] = {
      {"/api/user/major/list", 200, Level::Info},
      {"/api/sys/auth/login", 302, Level::Info},
      {"/api/sys/auth/login", 401, Level::Warn},
      {"/nope", 404, Level::Warn},
      {"/api/user/score/save-score", 500, Level::Error},
      {"/api/user/score/save-score", 503, Level::Error},
      {"/healthz", 200, Level::Debug},
      {"/metrics", 200, Level::Debug},
      {"/readyz", 503, Level::Error},
      {"/metrics", 401, Level::Warn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequestLogLevel(c.path, c.status), c.level) << c.path << " " << c.status;
  }
}

}  // namespace
}  // namespace app

namespace {

// A client chooses how long its path and query are; the request line keeps 1 KiB of each, cut
// on a character boundary.
TEST(RequestLogLine, PathsAndQueriesAreCutAtOneKibibyte) {
  EXPECT_EQ(app::LoggedPart("/api/nope"), "/api/nope");
  EXPECT_EQ(app::LoggedPart(std::string(1024, 'q')), std::string(1024, 'q'));
  EXPECT_EQ(app::LoggedPart(std::string(60000, 'q')), std::string(1024, 'q') + "…");
  // "批" is three bytes: a cut inside it goes back to where it starts.
  std::string chinese;
  while (chinese.size() < 2000) chinese += "批";
  const std::string cut = app::LoggedPart(chinese);
  EXPECT_EQ(cut, chinese.substr(0, 1023) + "…");
}

}  // namespace
