// The built server's connection limits as configured: body size, read and idle deadlines, a
// shutdown that does not wait for a client stalled in its body, and settings refused at start-up.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "common/login_user.hpp"
#include "modules/accounts/redis_session_store.hpp"
#include "support/http_client.hpp"
#include "support/service_process.hpp"
#include "support/test_env.hpp"

namespace {

using test_support::ServiceProcess;
using namespace std::chrono_literals;

// Checks how the server process handles oversized and stalled input, a stop request and unusable
// settings. ServiceProcess sends whole requests; RawConnection is used where a request must stay
// unfinished or the closing of the connection is what counts. RawConnection collects received
// bytes in one buffer, which readUntil searches and readUntilClosed returns. Its receive timeout
// turns a server that does not close into a failed expectation instead of a hang. The last test
// starts processes that have to exit by themselves.
constexpr const char* kHtmlFooter = "</div>\n</body>\n</html>";
constexpr const char* kLogin = "/api/user/auth/login";

// A client connection on plain sockets that sends what a test gives it, byte for byte.
class RawConnection {
 public:
  // The 10-second receive timeout bounds each later recv, so a deadline configured in a test has
  // to fire sooner than that to be seen.
  explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{.tv_sec = 10, .tv_usec = 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      if (fd_ >= 0) ::close(fd_);
      throw std::runtime_error("cannot connect");
    }
  }
  ~RawConnection() { ::close(fd_); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  void send(const std::string& bytes) const {
    // MSG_NOSIGNAL turns a write to a connection the server has closed into an error return, where
    // SIGPIPE would end the whole test program. A short write counts as a failure too.
    if (::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("cannot send");
  }

  // Reads until `text` has arrived; false when the connection ends or stays silent first.
  bool readUntil(const std::string& text) {
    while (received_.find(text) == std::string::npos)
      if (!readSome()) return false;
    return true;
  }

  // Everything until the server closes; nullopt when it is still open after the timeout.
  std::optional<std::string> readUntilClosed() {
    while (readSome()) {
    }
    // closed_ tells apart the two ways the loop can end. The text includes bytes that an earlier
    // readUntil already took in.
    return closed_ ? std::optional(received_) : std::nullopt;
  }

 private:
  bool readSome() {
    char buf[4096];
    for (;;) {
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        received_.append(buf, static_cast<std::size_t>(n));
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      // Zero is an orderly close and ECONNRESET an abrupt one; both count as closed. After a
      // timeout recv fails with EAGAIN, which leaves closed_ false.
      closed_ = n == 0 || errno == ECONNRESET;
      return false;
    }
  }

  int fd_;
  std::string received_;
  bool closed_ = false;
};

// Announces 100 body bytes but sends 12, so the server still waits for 88. The announced length
// equals the limit set in the first test, so there the read deadline, not the size check, has to
// end the request.
const std::string kStalledBody =
    std::string("POST ") + kLogin +
    " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
    "Content-Length: 100\r\n\r\n{\"username\":";

TEST(ServerLimitsE2E, ConfiguredBodyLimitAndDeadlinesApply) {
  ServiceProcess service({.overrides = {{"server.max_body_bytes", "100"},
                                        {"server.read_timeout", "1"},
                                        {"server.idle_timeout", "1"}}});

  const auto atLimit =
      service.call("POST", kLogin, {{"Content-Type", "application/json"}}, std::string(100, ' '));
  EXPECT_NE(atLimit.status, 413);
  const auto overLimit =
      service.call("POST", kLogin, {{"Content-Type", "application/json"}}, std::string(101, ' '));
  EXPECT_EQ(overLimit.status, 413);

  RawConnection idle(service.port());
  idle.send("GET /api/nope HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  ASSERT_TRUE(idle.readUntil("404 page not found"));
  EXPECT_TRUE(idle.readUntilClosed()) << "an idle keep-alive connection stayed open";

  RawConnection stalled(service.port());
  stalled.send(kStalledBody);
  EXPECT_TRUE(stalled.readUntilClosed()) << "a stalled body held its connection";

  EXPECT_TRUE(service.stop(SIGTERM).exitedWith(0)) << service.stderrText();
}

TEST(ServerLimitsE2E, ShutdownDoesNotWaitForAClientStalledInItsBody) {
  ServiceProcess service;
  RawConnection stalled(service.port());
  stalled.send(kStalledBody);
  // Lets the server take the header and wait for the rest of the body.
  std::this_thread::sleep_for(200ms);

  EXPECT_TRUE(service.stop(SIGTERM).exitedWith(0)) << service.stderrText();
  EXPECT_TRUE(stalled.readUntilClosed());
  const std::string out = service.stdoutText();
  EXPECT_NE(out.find("数据库连接已关闭\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Redis连接已关闭\n"), std::string::npos) << out;
  EXPECT_NE(service.stderrText().find("服务器已退出"), std::string::npos) << service.stderrText();
  const std::string html = service.htmlLog();
  EXPECT_TRUE(html.ends_with(kHtmlFooter))
      << html.substr(html.size() > 200 ? html.size() - 200 : 0);
}

TEST(ServerLimitsE2E, SettingOutOfRangeStopsStartUpNamingTheKey) {
  // 2147483648 is one above the signed 32-bit maximum, 9223372036854775807 is the signed 64-bit
  // maximum, and -1 is below zero.
  const std::pair<std::string, std::string> settings[] = {
      {"database.max_open_conns", "2147483648"},
      {"database.conn_max_lifetime", "9223372036854775807"},
      {"server.max_connections", "-1"},
  };
  for (const auto& [key, value] : settings) {
    ServiceProcess service({.overrides = {{key, value}}, .waitUntilListening = false});
    const auto status = service.waitForExit(15s);
    ASSERT_TRUE(status) << key << " still running";
    EXPECT_TRUE(status->exitedWith(1)) << key << ": " << *status;
    EXPECT_NE(service.stdoutText().find("解析配置文件失败: " + key + ": " + value),
              std::string::npos)
        << service.stdoutText();
  }
}

}  // namespace

namespace {

// A client that asks before sending its body ("Expect: 100-continue") is told no first when the
// login guard would refuse it: the refusal comes without a "100 Continue" and the body is never
// read. An open route, or a token with a session, is told to go on.
TEST(ServerLimitsE2E, ContinueIsSentOnlyToRequestsTheLoginGuardLetsThrough) {
  ServiceProcess service;
  auto redis = test_support::OpenTestRedis();
  const modules::accounts::RedisSessionStore sessions(*redis);
  const std::string token = "continue-" + std::to_string(::getpid());
  common::LoginUser user;
  user.ID = "continue-user";
  user.Username = "continue-user";
  ASSERT_TRUE(sessions.Save(token, user).ok());

  const auto ask = [&](const std::string& path, const std::string& authorization) {
    std::string head = "POST " + path +
                       " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                       "Content-Length: 2\r\nExpect: 100-continue\r\n";
    if (!authorization.empty()) head += "Authorization: " + authorization + "\r\n";
    auto connection = std::make_unique<RawConnection>(service.port());
    connection->send(head + "\r\n");
    return connection;
  };
  for (const std::string& authorization : {std::string(), std::string("Bearer no-such-token")}) {
    SCOPED_TRACE(authorization);
    auto refused = ask("/api/user/score/save-score", authorization);
    const auto answer = refused->readUntilClosed();
    ASSERT_TRUE(answer.has_value()) << "the connection stayed open";
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 401 ")) << *answer;
    EXPECT_EQ(answer->find("100 Continue"), std::string::npos) << *answer;
  }
  for (const auto& [path, authorization] :
       {std::pair{std::string(kLogin), std::string()},
        std::pair{std::string("/api/user/score/save-score"), "Bearer " + token}}) {
    SCOPED_TRACE(path);
    auto allowed = ask(path, authorization);
    EXPECT_TRUE(allowed->readUntil("HTTP/1.1 100 Continue\r\n\r\n"));
    allowed->send("{}");
    EXPECT_TRUE(allowed->readUntil("HTTP/1.1 400 "));  // the body was read and judged
  }
  (void)redis->del("login:token:" + token);
  (void)redis->del(modules::accounts::RedisSessionStore::AccountKey(user.ID));
}

}  // namespace
