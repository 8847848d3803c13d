// The server over real loopback sockets: keep-alive, body limit, graceful shutdown within and
// beyond its deadline, and a port that is taken.
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <thread>

#include "web/engine.hpp"
#include "web/server.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;

// A blocking client connection whose reads give up after a few seconds, so a faulty server
// fails the test instead of hanging it.
class Client {
 public:
  explicit Client(int port) : socket_(ioc_) {
    socket_.connect(
        tcp::endpoint(asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)));
    timeval tv{5, 0};
    setsockopt(socket_.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }

  http::response<http::string_body> send(http::verb method, std::string target,
                                         std::string body = {}) {
    http::request<http::string_body> req{method, target, 11};
    req.set(http::field::host, "127.0.0.1");
    if (!body.empty()) req.body() = std::move(body);
    req.prepare_payload();
    http::write(socket_, req);
    return receive();
  }

  http::response<http::string_body> receive() {
    http::response<http::string_body> res;
    http::read(socket_, buffer_, res);
    return res;
  }

  // True when the server closed the connection (a read sees end of stream).
  bool closedByServer() {
    http::response<http::string_body> res;
    beast::error_code ec;
    http::read(socket_, buffer_, res, ec);
    return ec == http::error::end_of_stream || ec == asio::error::eof ||
           ec == asio::error::connection_reset;
  }

 private:
  asio::io_context ioc_;
  tcp::socket socket_;
  beast::flat_buffer buffer_;
};

struct RunningServer {
  RunningServer(web::Engine& engine, std::int64_t port = 0, std::size_t maxBody = 1024)
      : server(engine, web::ServerOptions{.address = "127.0.0.1",
                                          .port = port,
                                          .ioThreads = 1,
                                          .workerThreads = 2,
                                          .maxBodyBytes = maxBody}),
        result(std::async(std::launch::async, [this] { return server.listenAndServe(); })) {}
  // A test that stopped early still ends its server rather than hang on the future.
  ~RunningServer() {
    if (result.valid() && result.wait_for(0s) != std::future_status::ready)
      (void)server.shutdown(5s);
  }

  web::Server server;
  std::future<base::Status> result;
};

TEST(WebServer, KeepAliveThenGracefulShutdownClosesIdleConnections) {
  web::Engine engine;
  engine.GET("/hello", [](web::Context& c) { c.string(200, "hi " + c.clientIp()); });
  engine.POST("/echo", [](web::Context& c) { c.data(201, "application/octet-stream", c.body()); });
  RunningServer running(engine);
  ASSERT_TRUE(running.server.waitListening(5s));
  const int port = running.server.boundPort();
  ASSERT_GT(port, 0);

  Client client(port);
  const auto first = client.send(http::verb::get, "/hello");
  EXPECT_EQ(first.result_int(), 200u);
  EXPECT_EQ(first.body(), "hi 127.0.0.1");
  EXPECT_EQ(first[http::field::content_length], "12");
  EXPECT_TRUE(first.keep_alive());
  const auto second = client.send(http::verb::post, "/echo", "payload");  // same connection
  EXPECT_EQ(second.result_int(), 201u);
  EXPECT_EQ(second.body(), "payload");
  const auto missing = client.send(http::verb::get, "/nope");
  EXPECT_EQ(missing.result_int(), 404u);
  EXPECT_EQ(missing.body(), "404 page not found");

  Client tooBig(port);
  const auto rejected = tooBig.send(http::verb::post, "/echo", std::string(2048, 'x'));
  EXPECT_EQ(rejected.result_int(), 413u);
  EXPECT_FALSE(rejected.keep_alive());

  // `client` now waits for its next request: shutdown closes it at once and succeeds.
  const auto st = running.server.shutdown(5s);
  EXPECT_TRUE(st.ok()) << st.error().message;
  EXPECT_TRUE(client.closedByServer());
  ASSERT_EQ(running.result.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(running.result.get().ok());
}

TEST(WebServer, ShutdownReportsRequestsOutlivingTheDeadline) {
  web::Engine engine;
  std::promise<void> started;
  engine.GET("/slow", [&started](web::Context& c) {
    started.set_value();
    std::this_thread::sleep_for(1s);
    c.string(200, "done");
  });
  RunningServer running(engine);
  ASSERT_TRUE(running.server.waitListening(5s));

  Client client(running.server.boundPort());
  auto answer =
      std::async(std::launch::async, [&client] { return client.send(http::verb::get, "/slow"); });
  ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);

  const auto st = running.server.shutdown(200ms);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message, "context deadline exceeded");

  // The request still completes, told that the connection ends; a second try then succeeds.
  const auto res = answer.get();
  EXPECT_EQ(res.body(), "done");
  EXPECT_FALSE(res.keep_alive());
  EXPECT_TRUE(running.server.shutdown(5s).ok());
  ASSERT_EQ(running.result.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(running.result.get().ok());
}

TEST(WebServer, TakenPortFailsListenAndServeWithTheSystemError) {
  web::Engine engine;
  RunningServer first(engine);
  ASSERT_TRUE(first.server.waitListening(5s));
  const int port = first.server.boundPort();

  RunningServer second(engine, port);
  EXPECT_FALSE(second.server.waitListening(5s));
  ASSERT_EQ(second.result.wait_for(5s), std::future_status::ready);
  const auto st = second.result.get();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().message,
            "listen tcp 127.0.0.1:" + std::to_string(port) + ": bind: address already in use");

  EXPECT_TRUE(first.server.shutdown(5s).ok());
  EXPECT_TRUE(first.result.get().ok());
}

TEST(WebServer, PortOutsideTheTcpRangeFailsInsteadOfWrappingAround) {
  web::Engine engine;
  for (const std::int64_t port : {std::int64_t{-1}, std::int64_t{65536 + 8080}}) {
    RunningServer running(engine, port);
    ASSERT_EQ(running.result.wait_for(5s), std::future_status::ready) << port;
    const auto st = running.result.get();
    ASSERT_FALSE(st.ok()) << port;
    EXPECT_EQ(st.error().message, "listen tcp: address " + std::to_string(port) + ": invalid port");
  }
}

// A signal right after start-up may shut down before serving began: serving then ends at once
// and without an error, as after any graceful shutdown.
TEST(WebServer, ShutdownBeforeServingMakesListenAndServeReturnQuietly) {
  web::Engine engine;
  web::Server server(engine, web::ServerOptions{.address = "127.0.0.1", .port = 0});
  ASSERT_TRUE(server.shutdown(1s).ok());
  auto result = std::async(std::launch::async, [&server] { return server.listenAndServe(); });
  ASSERT_EQ(result.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(result.get().ok());
  EXPECT_FALSE(server.waitListening(0s));
}

}  // namespace
