// The Redis layer against real servers: the shared test Redis for commands and pipelines, and a
// private redis-server of this test's own for surviving a restart.
#include "cache/redis.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "config/connections.hpp"
#include "support/test_env.hpp"

// Checks a pooled Redis client by sending real commands and comparing the replies. Keys on the
// shared server carry a random suffix, and the fixture records the ones it hands out and deletes
// them after the test. Tests that stop the server or need a password spawn a process of their own
// on a loopback port; its start() must return true before a client is used, and its destructor
// kills the process and removes its directory. The environment declared here is passed on to that
// process.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// Overrides only the pool size of the configured options; the concurrency test passes 2 so that
// its threads compete for connections.
std::unique_ptr<cache::Redis> OpenTestRedis(int poolSize = 10) {
  auto o = config::RedisOptions(test_support::TestConfig().Redis);
  o.poolSize = poolSize;
  return cache::Redis::Create(o);
}

std::string UniqueKey(const std::string& what) {
  std::random_device rd;
  return "db_layer_probe:" + what + ":" + std::to_string(rd()) + std::to_string(rd());
}

class RedisTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body but still run TearDown, which then finds
  // no keys to delete.
  void SetUp() override {
    redis_ = OpenTestRedis();
    ASSERT_TRUE(redis_->ping().ok()) << "test Redis not reachable (scripts/services start test)";
  }
  void TearDown() override {
    for (const auto& k : keys_) (void)redis_->del(k);
  }
  // emplace_back yields a reference into the vector, but the key is returned as a copy, so later
  // growth of keys_ does not disturb a caller holding an earlier one.
  std::string Key(const std::string& what) { return keys_.emplace_back(UniqueKey(what)); }

  std::unique_ptr<cache::Redis> redis_;
  std::vector<std::string> keys_;
};

// Redis itself answers -1 for a key without expiry and -2 for a missing key, so -100 marks a
// failed command without being mistaken for either.
std::int64_t Ttl(cache::Redis& r, const std::string& key) {
  auto reply = r.command({"TTL", key});
  EXPECT_TRUE(reply.ok());
  return reply.ok() ? reply->integer : -100;
}

TEST_F(RedisTest, GetSetExpireDel) {
  const std::string key = Key("kv");
  auto missing = redis_->get(key);
  ASSERT_TRUE(missing.ok());
  // A missing key is a successful call with an empty optional, not an error.
  EXPECT_EQ(*missing, std::nullopt);

  // Arguments travel as vectors: format directives, CRLF and NUL bytes are plain data.
  const std::string value = std::string("%s %n %d\r\n*1\r\n$4\r\nPING\r\n\0end 艺考", 35);
  // The explicit length of 35 carries the text past its NUL: 24 bytes up to the last CRLF, the
  // NUL, four for "end " and six for the two UTF-8 characters. Built from the pointer alone, the
  // string would end after 24.
  ASSERT_TRUE(redis_->set(key, value, 0s).ok());
  EXPECT_EQ(Ttl(*redis_, key), -1) << "ttl 0 sets no expiry";
  auto got = redis_->get(key);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(*got, value);

  ASSERT_TRUE(redis_->set(key, "v2", 100s).ok());
  EXPECT_GT(Ttl(*redis_, key), 90);
  ASSERT_TRUE(redis_->expire(key, 20s).ok());
  const auto ttl = Ttl(*redis_, key);
  // The lower bound rules out the negative answers; the upper one shows that 20 seconds replaced
  // the earlier 100.
  EXPECT_GT(ttl, 0);
  EXPECT_LE(ttl, 20);

  ASSERT_TRUE(redis_->del(key).ok());
  EXPECT_EQ(*redis_->get(key), std::nullopt);
}

TEST_F(RedisTest, PipelineRepliesInOrderAndAFailedCommandFailsTheWhole) {
  const std::string key = Key("window");
  // The order matters: old members are dropped and the rest counted before the new one is added,
  // so ZCARD never includes the member of its own call. The time serves as both score and member,
  // so two different times give two members.
  const auto window = [&](const std::string& now) {
    return std::vector<cache::Command>{{"ZREMRANGEBYSCORE", key, "0", "1000"},
                                       {"ZCARD", key},
                                       {"ZADD", key, now, now},
                                       {"EXPIRE", key, "60"}};
  };
  auto first = redis_->pipeline(window("5000"));
  ASSERT_TRUE(first.ok()) << first.error().message;
  ASSERT_EQ(first->size(), 4u);
  std::vector<std::int64_t> ints;
  for (const auto& r : *first) {
    EXPECT_EQ(r.type, cache::Reply::Type::Integer);
    ints.push_back(r.integer);
  }
  EXPECT_EQ(ints, (std::vector<std::int64_t>{0, 0, 1, 1}));
  auto second = redis_->pipeline(window("6000"));
  ASSERT_TRUE(second.ok());
  // 5000 lies outside the removed range 0 to 1000 and survives; 6000 is added after the count,
  // hence 1 and not 2.
  EXPECT_EQ((*second)[1].integer, 1) << "ZCARD sees the first member";

  // The key holds a sorted set, so GET fails between two commands that succeed.
  auto failed = redis_->pipeline({{"ECHO", "a"}, {"GET", key}, {"ECHO", "b"}});
  ASSERT_FALSE(failed.ok());
  EXPECT_TRUE(failed.error().message.starts_with("WRONGTYPE")) << failed.error().message;
  // All replies were consumed: the next command on the pool reads its own reply.
  auto echo = redis_->command({"ECHO", "after"});
  ASSERT_TRUE(echo.ok());
  EXPECT_EQ(echo->str, "after");
}

TEST_F(RedisTest, ConcurrentUsersEachGetTheirOwnReplies) {
  auto small = OpenTestRedis(2);
  std::vector<std::thread> users;
  std::vector<int> mismatches(8, 0);
  for (int u = 0; u < 8; ++u) {
    // u is copied because the loop changes it. The captured references stay valid since the
    // threads are joined before the test returns.
    users.emplace_back([&, u] {
      for (int i = 0; i < 50; ++i) {
        const std::string text = std::to_string(u) + "/" + std::to_string(i);
        auto r = small->command({"ECHO", text});
        // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
        if (!r.ok() || r->str != text) ++mismatches[u];
      }
    });
  }
  for (auto& t : users) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

// A redis-server of this test's own, started and stopped by its PID.
class PrivateRedis {
 public:
  PrivateRedis()
      : dir_(std::filesystem::temp_directory_path() /
             ("artadvisor-redis-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(dir_);
    port_ = FreePort();
  }
  ~PrivateRedis() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  [[nodiscard]] std::string addr() const { return "127.0.0.1:" + std::to_string(port_); }

  // Starts the server and waits (bounded) until it answers.
  bool start(const std::string& password = "") {
    const std::string port = std::to_string(port_), dir = dir_.string(),
                      logfile = (dir_ / "redis.log").string();
    // With snapshots and the append-only file off, a restarted server comes back empty.
    std::vector<std::string> args = {
        "redis-server", "--port", port,           "--bind", "127.0.0.1", "--dir", dir,
        "--save",       "",       "--appendonly", "no",     "--logfile", logfile};
    if (!password.empty()) {
      args.emplace_back("--requirepass");
      args.push_back(password);
    }
    // The pointers refer to the strings in args, which must not change from here on; the spawn
    // call needs the closing null pointer.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Success means only that a process was spawned; whether the server accepts commands is
    // settled by the ping loop.
    if (posix_spawnp(&pid_, "redis-server", nullptr, nullptr, argv.data(), environ) != 0)
      return false;
    cache::Options o;
    o.addr = addr();
    o.password = password;
    for (int i = 0; i < 100; ++i) {
      if (cache::Redis::Create(o)->ping().ok()) return true;
      std::this_thread::sleep_for(50ms);
    }
    // pid_ stays set, so the destructor still kills a server that did not answer within about five
    // seconds of pauses.
    return false;
  }
  // Waiting for the killed process ensures it is gone before the same port is used again.
  // Resetting pid_ makes a second call, such as the destructor's, do nothing.
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  // Binding to port 0 lets the kernel choose; getsockname reads the choice back, and closing the
  // socket frees the port for the server.
  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
  }

  std::filesystem::path dir_;
  int port_ = 0;
  pid_t pid_ = 0;
};

TEST(RedisRestart, PoolServesAgainAfterTheServerComesBack) {
  PrivateRedis server;
  ASSERT_TRUE(server.start());
  cache::Options o;
  o.addr = server.addr();
  o.poolSize = 2;
  auto client = cache::Redis::Create(o);
  ASSERT_TRUE(client->set("k", "v", 0s).ok());

  // Restarted while the pool holds an idle connection to the old process.
  server.stop();
  ASSERT_TRUE(server.start());
  // The call is not retried, so the client must replace its dead connection within this one ping.
  EXPECT_TRUE(client->ping().ok());

  // While the server is down calls fail with the dial error; afterwards they work again.
  server.stop();
  auto down = client->get("k");
  ASSERT_FALSE(down.ok());
  EXPECT_TRUE(down.error().message.starts_with("dial tcp " + server.addr() + ": "))
      << down.error().message;
  ASSERT_TRUE(server.start());
  ASSERT_TRUE(client->set("k", "back", 0s).ok());
  auto got = client->get("k");
  ASSERT_TRUE(got.ok()) << got.error().message;
  EXPECT_EQ(*got, "back");
}

TEST(RedisAuth, PasswordAndDatabaseNumberAreApplied) {
  PrivateRedis server;
  ASSERT_TRUE(server.start("s3cret pass"));
  cache::Options o;
  o.addr = server.addr();
  o.password = "s3cret pass";
  o.db = 3;
  auto inDb3 = cache::Redis::Create(o);
  ASSERT_TRUE(inDb3->set("k", "three", 0s).ok());
  // Changing o must not move inDb3 to another database; its last read of "three" checks that.
  o.db = 0;
  auto inDb0 = cache::Redis::Create(o);
  auto other = inDb0->get("k");
  ASSERT_TRUE(other.ok()) << other.error().message;
  EXPECT_EQ(*other, std::nullopt);
  EXPECT_EQ(*inDb3->get("k"), "three");

  o.password = "wrong";
  // Create returns a client rather than a result, so a wrong password shows up as the error of the
  // first command.
  auto denied = cache::Redis::Create(o)->ping();
  ASSERT_FALSE(denied.ok());
  EXPECT_TRUE(denied.error().message.starts_with("WRONGPASS")) << denied.error().message;
}

TEST(RedisClose, ClosedClientFailsInsteadOfDialling) {
  auto client = OpenTestRedis();
  // Shows that the server is reachable, so the later failure comes from close().
  ASSERT_TRUE(client->ping().ok());
  client->close();
  auto r = client->ping();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "redis: client is closed");
}

}  // namespace
