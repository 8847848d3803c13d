/*
 * Checks the log level chosen for a request from its path and response status, through one table.
 */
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
