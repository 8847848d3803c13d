// One Redis connection against the test Redis: a refused round trip leaves nothing behind that
// a later one would send.
#include "cache/connection.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "config/connections.hpp"
#include "support/test_env.hpp"

namespace {

std::string UniqueKey(const std::string& what) {
  std::random_device rd;
  return "connection_probe:" + what + ":" + std::to_string(rd()) + std::to_string(rd());
}

TEST(RedisConnection, EmptyCommandIsRefusedBeforeAnythingIsSent) {
  auto dialled = cache::Connection::Dial(config::RedisOptions(test_support::TestConfig().Redis));
  ASSERT_TRUE(dialled) << dialled.error().message;
  auto& conn = **dialled;
  const std::string key = UniqueKey("empty");

  // The empty command comes after a valid one, which must not be left buffered.
  const std::vector<std::vector<cache::Command>> refused = {
      {{"SET", key, "written"}, {}},
      {{}, {"SET", key, "written"}},
  };
  for (const auto& commands : refused) {
    auto replies = conn.roundTrip(commands);
    ASSERT_FALSE(replies);
    EXPECT_EQ(replies.error().message, "redis: empty command");
  }

  // The next round trip reads its own replies, and nothing of the refused ones reached Redis.
  auto replies = conn.roundTrip({{"GET", key}, {"ECHO", "mine"}});
  ASSERT_TRUE(replies) << replies.error().message;
  ASSERT_EQ(replies->size(), 2u);
  EXPECT_EQ((*replies)[0].type, cache::Reply::Type::Nil);
  EXPECT_EQ((*replies)[1].type, cache::Reply::Type::String);
  EXPECT_EQ((*replies)[1].str, "mine");
  EXPECT_FALSE(conn.broken());
}

}  // namespace
