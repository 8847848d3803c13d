// The server over real loopback sockets: keep-alive, body limit, graceful shutdown within and
// beyond its deadline, and a port that is taken.
#include <sys/socket.h>
#include <sys/time.h>

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "web/engine.hpp"
#include "web/route_builder.hpp"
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

  void sendRaw(std::string_view bytes) { asio::write(socket_, asio::buffer(bytes)); }

  // Everything the server sends until it closes the connection; nullopt when it is still open
  // after the read timeout.
  std::optional<std::string> readUntilClosed() {
    std::string text(static_cast<const char*>(buffer_.data().data()), buffer_.size());
    buffer_.consume(buffer_.size());
    std::array<char, 4096> chunk{};
    // Plain recv: it honours the receive timeout, which Asio's blocking reads wait out.
    for (;;) {
      const ssize_t n = ::recv(socket_.native_handle(), chunk.data(), chunk.size(), 0);
      if (n > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(n));
        continue;
      }
      if (n == 0 || errno == ECONNRESET) return text;
      if (errno != EINTR) return std::nullopt;
    }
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

// One I/O thread unless ARTADVISOR_TEST_IO_THREADS says otherwise: CI runs these once more on
// four, where a connection's handlers and deadlines race on different threads.
int TestIoThreads() {
  const char* text = std::getenv("ARTADVISOR_TEST_IO_THREADS");
  return text != nullptr && std::atoi(text) > 0 ? std::atoi(text) : 1;
}

web::ServerOptions TestOptions(std::int64_t port = 0, std::size_t maxBody = 1024) {
  return web::ServerOptions{.address = "127.0.0.1",
                            .port = port,
                            .ioThreads = TestIoThreads(),
                            .workerThreads = 2,
                            .maxBodyBytes = maxBody};
}

struct RunningServer {
  RunningServer(web::Engine& engine, std::int64_t port = 0, std::size_t maxBody = 1024)
      : RunningServer(engine, TestOptions(port, maxBody)) {}
  RunningServer(web::Engine& engine, web::ServerOptions options)
      : server(engine, std::move(options)),
        result(std::async(std::launch::async, [this] { return server.listenAndServe(); })) {}
  // A test that stopped early still ends its server rather than hang on the future.
  ~RunningServer() {
    if (result.valid() && result.wait_for(0s) != std::future_status::ready)
      (void)server.shutdown(5s);
  }

  web::Server server;
  std::future<base::Status> result;
};

// A route whose handler answers from the request alone runs on the I/O thread when the engine's
// wait screen finds its guards will not wait (a remembered session): it is answered while every
// worker is held, and goes to the workers like any route when the screen says otherwise.
TEST(WebServer, RoutesWhoseGuardsWillNotWaitAreAnsweredWhileEveryWorkerIsHeld) {
  web::Engine engine;
  std::promise<void> release;
  const std::shared_future<void> released = release.get_future().share();
  std::atomic<int> held{0};
  engine.GET("/hold", [&](web::Context& c) {
    ++held;
    released.wait();
    c.string(200, "held");
  });
  engine.add(web::Route::Get("/info")
                 .doc("t", "info")
                 .answeredFromTheRequest()
                 .handle([](web::Context& c) { c.string(200, "info"); }));
  engine.setWaitScreen([](const web::Request& request, const web::RouteInfo& route) {
    EXPECT_EQ(route.path, "/info");
    for (const auto& [name, value] : request.headers)
      if (name == "X-Known") return value == "yes";
    return false;
  });
  const auto request = [](std::string known) {
    web::Request r;
    r.method = "GET";
    r.target = "/info";
    r.headers = {{"X-Known", std::move(known)}};
    return r;
  };
  EXPECT_FALSE(engine.mayBlock(request("yes")));
  EXPECT_TRUE(engine.mayBlock(request("no")));

  RunningServer running(engine);  // two workers
  ASSERT_TRUE(running.server.waitListening(5s));
  const int port = running.server.boundPort();
  Client first(port);
  Client second(port);
  first.sendRaw("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
  second.sendRaw("GET /hold HTTP/1.1\r\nHost: x\r\n\r\n");
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (held < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(held, 2);

  Client known(port);
  known.sendRaw("GET /info HTTP/1.1\r\nHost: x\r\nX-Known: yes\r\n\r\n");
  const auto answer = known.receive();  // would wait out the read timeout behind the workers
  EXPECT_EQ(answer.result_int(), 200u);
  EXPECT_EQ(answer.body(), "info");

  release.set_value();
  EXPECT_EQ(first.receive().body(), "held");
  EXPECT_EQ(second.receive().body(), "held");
  Client unknown(port);
  unknown.sendRaw("GET /info HTTP/1.1\r\nHost: x\r\nX-Known: no\r\n\r\n");
  EXPECT_EQ(unknown.receive().body(), "info");
}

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

// Counts the requests that reach a handler, so a test can tell whether smuggled bytes ran.
struct CountingEngine {
  CountingEngine() {
    engine.GET("/hello", [this](web::Context& c) {
      ++served;
      c.string(200, "hi");
    });
    engine.POST("/echo", [this](web::Context& c) {
      ++served;
      c.data(201, "application/octet-stream", c.body());
    });
  }
  web::Engine engine;
  std::atomic<int> served{0};
};

int CountOf(std::string_view text, std::string_view what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A body length that a proxy could read differently is refused, and the bytes after the header
// are never served as a request of their own.
TEST(WebServer, AmbiguousFramingIsRefusedAndTheConnectionClosed) {
  const std::string smuggled = "GET /hello HTTP/1.1\r\nHost: a\r\n\r\n";
  const struct {
    const char* name;
    std::string request;
  } cases[] = {
      {"transfer coding not ending in chunked",
       "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: xchunked\r\n\r\n" + smuggled},
      {"gzip alone",
       "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\n\r\n" + smuggled},
      {"chunked then identity",
       "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked, identity\r\n\r\n" + smuggled},
      {"chunked with a length",
       "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n"
       "0\r\n\r\n" +
           smuggled},
      {"gzip with a length",
       "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\n"
       "abc" +
           smuggled},
      {"length then chunked",
       "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
       "0\r\n\r\n" +
           smuggled},
      {"HTTP/1.1 without Host", "GET /hello HTTP/1.1\r\n\r\n" + smuggled},
      {"two Host fields", "GET /hello HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n" + smuggled},
      // A folded line (obs-fold) is refused, not joined to the field before it.
      {"folded with a space", "GET /hello HTTP/1.1\r\nHost: a\r\nX-A: 1\r\n 2\r\n\r\n" + smuggled},
      {"folded with a tab", "GET /hello HTTP/1.1\r\nX-A: 1\r\n\tHost: b\r\nHost: a\r\n\r\n"},
  };
  CountingEngine counting;
  RunningServer running(counting.engine);
  ASSERT_TRUE(running.server.waitListening(5s));
  for (const auto& c : cases) {
    Client client(running.server.boundPort());
    client.sendRaw(c.request);
    const auto answer = client.readUntilClosed();
    ASSERT_TRUE(answer) << c.name << ": the connection stayed open";
    EXPECT_TRUE(answer->starts_with("HTTP/1.1 400 ")) << c.name << ": " << *answer;
    EXPECT_EQ(CountOf(*answer, "HTTP/1.1 "), 1) << c.name << ": " << *answer;
  }
  EXPECT_EQ(counting.served, 0);

  // Unambiguous forms still pass: chunked last, and HTTP/1.0, which has no Host requirement.
  Client chunked(running.server.boundPort());
  chunked.sendRaw(
      "POST /echo HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
      "3\r\nabc\r\n0\r\n\r\n");
  const auto echoed = chunked.receive();
  EXPECT_EQ(echoed.result_int(), 201u);
  EXPECT_EQ(echoed.body(), "abc");
  Client old(running.server.boundPort());
  old.sendRaw("GET /hello HTTP/1.0\r\n\r\n");
  EXPECT_EQ(old.receive().result_int(), 200u);
  // Spaces and tabs inside a field value and a header block sent in pieces are no folds.
  Client spaced(running.server.boundPort());
  spaced.sendRaw("GET /hello HTTP/1.1\r\nHost: a\r\nX-A: 1 2\r\n");
  spaced.sendRaw("X-B: \t3\r\n\r\n");
  EXPECT_EQ(spaced.receive().result_int(), 200u);
}

TEST(WebServer, DefaultBodyLimitIsOneMebibyte) {
  CountingEngine counting;
  web::ServerOptions options = TestOptions();
  options.maxBodyBytes = web::ServerOptions{}.maxBodyBytes;
  RunningServer running(counting.engine, options);
  ASSERT_TRUE(running.server.waitListening(5s));
  constexpr std::size_t kMiB = 1024 * 1024;
  Client client(running.server.boundPort());
  EXPECT_EQ(client.send(http::verb::post, "/echo", std::string(kMiB, 'x')).result_int(), 201u);
  EXPECT_EQ(client.send(http::verb::post, "/echo", std::string(kMiB + 1, 'x')).result_int(), 413u);
}

// Connections that hold a slot without finishing a request are cut at their deadline.
// Read and idle deadlines short enough for a test to wait them out.
web::ServerOptions ShortDeadlines() {
  web::ServerOptions options = TestOptions();
  options.readTimeout = 300ms;
  options.idleTimeout = 300ms;
  return options;
}

TEST(WebServer, DeadlinesCloseIdleAndStalledConnections) {
  CountingEngine counting;
  RunningServer running(counting.engine, ShortDeadlines());
  ASSERT_TRUE(running.server.waitListening(5s));
  const int port = running.server.boundPort();

  const struct {
    const char* name;
    std::string sent;  // then nothing more
  } stalls[] = {
      {"nothing sent", ""},
      {"header cut short", "GET /hello HTTP/1.1\r\nHost: a\r\n"},
      {"body cut short", "POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc"},
  };
  for (const auto& stall : stalls) {
    Client client(port);
    if (!stall.sent.empty()) client.sendRaw(stall.sent);
    EXPECT_TRUE(client.readUntilClosed()) << stall.name << ": the connection stayed open";
  }

  // Kept alive after an answer, then closed once idle for idle_timeout.
  Client idle(port);
  EXPECT_EQ(idle.send(http::verb::get, "/hello").result_int(), 200u);
  EXPECT_EQ(idle.readUntilClosed(), "");
  EXPECT_EQ(counting.served, 1);
}

// The timer is reset only when a deadline comes earlier than it: a deadline moved later must not
// close the connection at the old time, and one moved earlier must close it on time.
TEST(WebServer, DeadlinesFollowTheStageTheConnectionIsIn) {
  CountingEngine counting;
  web::ServerOptions options = ShortDeadlines();
  {
    RunningServer running(counting.engine, options);
    ASSERT_TRUE(running.server.waitListening(5s));
    // Each request comes within the deadline of the one before, the whole run well past it.
    Client busy(running.server.boundPort());
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(busy.send(http::verb::get, "/hello").result_int(), 200u) << "request " << i;
      std::this_thread::sleep_for(150ms);
    }
  }
  options.idleTimeout = 20s;  // past the client's 5 s receive timeout
  RunningServer running(counting.engine, options);
  ASSERT_TRUE(running.server.waitListening(5s));
  Client stalled(running.server.boundPort());
  EXPECT_EQ(stalled.send(http::verb::get, "/hello").result_int(), 200u);
  std::this_thread::sleep_for(400ms);  // idle, under the long idle deadline
  stalled.sendRaw("GET /hello HTTP/1.1\r\nHost: a\r\n");
  EXPECT_TRUE(stalled.readUntilClosed()) << "the read deadline did not replace the idle one";
}

// Deadlines are long here: a short sleep keeps the order in which the connections went idle.
TEST(WebServer, ConnectionLimitClosesTheLongestIdleFirst) {
  CountingEngine counting;
  web::ServerOptions options = TestOptions();
  options.maxConnections = 2;
  RunningServer running(counting.engine, options);
  ASSERT_TRUE(running.server.waitListening(5s));
  const int port = running.server.boundPort();

  Client oldest(port);
  EXPECT_EQ(oldest.send(http::verb::get, "/hello").result_int(), 200u);
  std::this_thread::sleep_for(20ms);
  Client recent(port);
  EXPECT_EQ(recent.send(http::verb::get, "/hello").result_int(), 200u);
  std::this_thread::sleep_for(20ms);

  Client newcomer(port);
  EXPECT_EQ(newcomer.send(http::verb::get, "/hello").result_int(), 200u);
  EXPECT_EQ(oldest.readUntilClosed(), "");
  EXPECT_EQ(recent.send(http::verb::get, "/hello").result_int(), 200u);
}

TEST(WebServer, ShutdownClosesConnectionsStillReadingARequestAtOnce) {
  CountingEngine counting;
  RunningServer running(counting.engine);
  ASSERT_TRUE(running.server.waitListening(5s));
  Client stalled(running.server.boundPort());
  stalled.sendRaw("POST /echo HTTP/1.1\r\nHost: a\r\nContent-Length: 10\r\n\r\nabc");
  // Gives the server time to take the header and wait for the rest of the body.
  std::this_thread::sleep_for(100ms);

  const auto st = running.server.shutdown(3s);
  EXPECT_TRUE(st.ok()) << st.error().message;
  EXPECT_TRUE(stalled.readUntilClosed());
  ASSERT_EQ(running.result.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(running.result.get().ok());
  EXPECT_EQ(counting.served, 0);
}

}  // namespace
