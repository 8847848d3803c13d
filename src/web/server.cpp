#include "web/server.hpp"
#include "web/header_block.hpp"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/engine.hpp"
#include "web/ip_address.hpp"

namespace web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace server_detail {

constexpr std::size_t kHeaderLimit = 64 * 1024;
constexpr std::chrono::seconds kLinger{1};
// A read buffer larger than this after a request is given back (a large body grew it).
constexpr std::size_t kRetainedReadBuffer = 16 * 1024;

class Session;

// Everything the sessions share with the server object.
struct State {
  State(Engine& e, ServerOptions o)
      : engine(e),
        options(std::move(o)),
        workers(static_cast<std::size_t>(std::max(1, options.workerThreads))) {
    // A context per I/O thread: a connection lives on one of them from accept to close, so its
    // handlers never contend with another thread for a scheduler or a strand.
    const int threads = std::max(1, options.ioThreads);
    for (int i = 0; i < threads; ++i) contexts.push_back(std::make_unique<asio::io_context>(1));
  }

  // The context of the next accepted connection, in turn.
  asio::io_context& nextContext() { return *contexts[nextConnectionContext++ % contexts.size()]; }

  void deregisterSession(std::uint64_t id) {
    const std::lock_guard lock(mu);
    if (sessions.erase(id) > 0 && sessions.empty()) cv.notify_all();
  }

  Engine& engine;
  const ServerOptions options;

  // Declared before the I/O objects: sessions still deregister while those are torn down.
  std::mutex mu;
  std::condition_variable cv;
  std::unordered_map<std::uint64_t, std::weak_ptr<Session>> sessions;
  std::uint64_t nextSessionId = 0;
  enum class Phase { NotStarted, Listening, Failed, Done } phase = Phase::NotStarted;
  bool shutdownCalled = false;  // shutdown arrived, possibly before listening
  bool drained = false;         // every connection closed after shutdown: serving ends
  bool destroying = false;
  bool serving = false;  // inside listenAndServe
  std::atomic<bool> shuttingDown{false};
  std::atomic<int> port{0};

  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::size_t nextConnectionContext = 0;  // used on the acceptor's thread only
  std::optional<tcp::acceptor> acceptor;  // on the first context
  // Workers run the middleware and handlers; joined before the io_context goes away.
  asio::thread_pool workers;
};

// The text changes once a second: each I/O thread formats it once for that second.
std::string HttpDate() {
  thread_local std::time_t formattedAt = -1;
  thread_local std::string text;
  const std::time_t now = std::time(nullptr);
  if (now != formattedAt) {
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[64];
    const std::size_t n = std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S GMT", &tm);
    text.assign(buf, n);
    formattedAt = now;
  }
  return text;
}

bool StatusHasNoBody(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// A request whose length a proxy in front could read differently from us is refused (RFC 9112
// 6.1 and 6.3): a transfer coding that does not end in chunked, or one next to a Content-Length,
// would leave the rest of the body to be read as a request of its own. HTTP/1.1 also requires
// exactly one Host (3.2).
bool FramingIsAmbiguous(const http::request_parser<http::string_body>& parser) {
  const auto& req = parser.get();
  const std::size_t hosts = req.count(http::field::host);
  if (hosts > 1 || (hosts == 0 && req.version() >= 11)) return true;
  if (req.count(http::field::transfer_encoding) == 0) return false;
  return !parser.chunked() || req.count(http::field::content_length) > 0;
}

class Session : public std::enable_shared_from_this<Session> {
 public:
  // What the connection is doing; shutdown and the connection limit close all but Busy ones.
  enum class Stage { Idle, Reading, Busy, Lingering };

  Session(State& state, tcp::socket socket, std::uint64_t id)
      : state_(state), socket_(std::move(socket)), id_(id), deadline_(socket_.get_executor()) {
    beast::error_code ec;
    const auto peer = socket_.remote_endpoint(ec);
    if (!ec) peerIp_ = NormalizeIp(peer.address().to_string());
  }
  ~Session() {
    if (!closed_) state_.deregisterSession(id_);
  }

  void start() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->awaitRequest(true); });
  }

  // Shutdown closes connections that are waiting for their next request, still reading one or
  // only draining after an error answer; busy ones close after their answer is written.
  void closeUnlessBusy() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      if (self->stage_ != Stage::Busy) self->close();
    });
  }

  // Read from other threads to choose a connection to give up for a new one.
  [[nodiscard]] Stage stage() const { return stage_; }
  [[nodiscard]] std::int64_t stageSince() const { return stageSince_; }
  // Marks the connection as chosen for closing; false when it already was.
  bool markEvicted() { return !evicted_.exchange(true); }
  [[nodiscard]] bool evicted() const { return evicted_; }

  // Closes the connection for a newer one unless it started on a request meanwhile.
  void evict() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] {
      if (self->stage_ == Stage::Busy) {
        self->evicted_ = false;
        return;
      }
      self->close();
    });
  }

 private:
  static std::int64_t Now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

  void enter(Stage stage) {
    stage_ = stage;
    stageSince_ = Now();
  }

  // Closes the connection when `limit` passes before the deadline is moved or cleared. A request
  // moves its connection's deadline three times (idle, reading, busy); resetting the timer each
  // time cost a timer update and a cancelled wait per move. So the timer is reset only when the
  // deadline comes before it; a deadline moved later is found when the timer fires.
  void armDeadline(std::chrono::milliseconds limit) {
    if (limit <= std::chrono::milliseconds::zero()) return clearDeadline();
    deadlineAt_ = std::chrono::steady_clock::now() + limit;
    if (!timerPending_ || deadlineAt_ < timerAt_) startTimer();
  }
  void clearDeadline() { deadlineAt_ = kNoDeadline; }

  void startTimer() {
    timerAt_ = deadlineAt_;
    timerPending_ = true;
    deadline_.expires_at(timerAt_);  // a wait still pending ends with operation_aborted
    deadline_.async_wait(
        [self = shared_from_this(), generation = ++timerGeneration_](beast::error_code ec) {
          if (generation != self->timerGeneration_) return;  // a later start replaced it
          self->timerPending_ = false;
          if (ec || self->closed_ || self->deadlineAt_ == kNoDeadline) return;
          if (std::chrono::steady_clock::now() >= self->deadlineAt_) return self->close();
          self->startTimer();
        });
  }

  // Waits for the first byte of the next request under the idle deadline (a new connection
  // under the read deadline: it has not sent anything yet), then reads it.
  void awaitRequest(bool fresh) {
    if (closed_) return;
    if (state_.shuttingDown) return close();
    enter(Stage::Idle);
    if (buffer_.size() > 0) return readHeader();  // the client sent its next request already
    armDeadline(fresh ? state_.options.readTimeout : state_.options.idleTimeout);
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
      if (ec || self->closed_) return self->close();
      self->readHeader();
    });
  }

  void readHeader() {
    if (closed_) return;
    if (stage_ == Stage::Idle) {
      enter(Stage::Reading);
      armDeadline(state_.options.readTimeout);
    }
    readHeaderBlock();
  }

  // Reads until the buffer holds the whole header block (it may hold more: a pipelined body or
  // request stays there for the parser).
  void readHeaderBlock() {
    bool folded = false;
    const auto data = buffer_.data();
    const auto* first = static_cast<const char*>(data.data());
    const auto [at, found] =
        detail::HeaderBlockEnd(folded, kHeaderLimit)(first, first + data.size());
    (void)at;
    if (folded) return writeError(400, "Bad Request");
    if (found) return parseHeader();
    constexpr std::size_t kReadChunk = 4096;
    socket_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->onReadError(ec);
                              self->buffer_.commit(n);
                              self->readHeaderBlock();
                            });
  }

  // The header block is in the buffer (or it outgrew the limit): the parser reads it from there.
  void parseHeader() {
    parser_.emplace();
    parser_->body_limit(state_.options.maxBodyBytes);
    parser_->header_limit(kHeaderLimit);
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
  }

  void onHeader(beast::error_code ec) {
    if (ec) return onReadError(ec);
    if (FramingIsAmbiguous(*parser_)) return writeError(400, "Bad Request");
    const auto& req = parser_->get();
    // Clients that ask first ("Expect: 100-continue") wait for this before sending the body,
    // and are told no first when the route's guards would refuse them (no login): a body nobody
    // may send is never read.
    if (beast::iequals(req[http::field::expect], "100-continue") && !parser_->is_done()) {
      if (!state_.engine.screensContinue()) return sendContinue();
      clearDeadline();
      enter(Stage::Busy);
      asio::post(state_.workers, [self = shared_from_this(), headers = RequestOfHeader(),
                                  version = req.version()]() mutable {
        if (self->state_.engine.mayContinue(headers)) {
          return asio::post(self->socket_.get_executor(), [self] {
            self->enter(Stage::Reading);
            self->armDeadline(self->state_.options.readTimeout);
            self->sendContinue();
          });
        }
        // The guards answer as they always do (the same refusal, logged, with its CORS headers);
        // the unread body ends the connection.
        auto response = self->serve(std::move(headers)).first;
        asio::post(self->socket_.get_executor(),
                   [self, response = std::move(response), version]() mutable {
                     self->write(std::move(response), false, version, false);
                   });
      });
      return;
    }
    readBody();
  }

  void sendContinue() {
    static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
    asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](beast::error_code wec, std::size_t) {
                        if (wec) return self->close();
                        self->readBody();
                      });
  }

  // The request as its header tells it: method, target, fields and the peer; no body.
  Request RequestOfHeader() const {
    const auto& msg = parser_->get();
    Request request;
    request.method = std::string(msg.method_string());
    request.target = std::string(msg.target());
    request.headers.reserve(static_cast<std::size_t>(std::distance(msg.begin(), msg.end())));
    for (const auto& field : msg)
      request.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    request.peerIp = peerIp_;
    return request;
  }

  void readBody() {
    if (parser_->is_done()) return dispatch();
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec) return self->onReadError(ec);
                       self->dispatch();
                     });
  }

  void onReadError(beast::error_code ec) {
    if (closed_) return;  // a deadline or shutdown closed the socket under the read
    if (ec == http::error::body_limit) return writeError(413, "Request Entity Too Large");
    if (ec == http::error::header_limit) return writeError(431, "Request Header Fields Too Large");
    if (ec.category() == beast::http::make_error_code(http::error::bad_target).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
      return writeError(400, "Bad Request");
    close();  // the peer went away
  }

  void dispatch() {
    clearDeadline();
    enter(Stage::Busy);
    auto& msg = parser_->get();
    Request request = RequestOfHeader();
    request.body = std::move(msg.body());
    const bool keepAlive = msg.keep_alive();
    const unsigned version = msg.version();
    const bool isHead = msg.method() == http::verb::head;
    releaseReadMemory();

    // Handlers block on the database: they run on the worker pool, never on an I/O thread. A
    // request that matches no route meets only the global middleware, which never blocks: it
    // is answered here, without two hand-overs between threads.
    if (!state_.engine.mayBlock(request)) {
      auto [response, failed] = serve(std::move(request));
      return write(std::move(response), keepAlive && !failed, version, isHead);
    }
    asio::post(state_.workers, [self = shared_from_this(), request = std::move(request), keepAlive,
                                version, isHead]() mutable {
      auto [response, failed] = self->serve(std::move(request));
      asio::post(
          self->socket_.get_executor(),
          [self, response = std::move(response), keepAlive = keepAlive && !failed, version,
           isHead]() mutable { self->write(std::move(response), keepAlive, version, isHead); });
    });
  }

  // The engine's answer; an exception that escaped every middleware becomes a bare 500 (true:
  // the connection closes after it).
  std::pair<Response, bool> serve(Request request) {
    try {
      return {state_.engine.serve(std::move(request)), false};
    } catch (const std::exception& e) {
      reportUncaught(e.what());
    } catch (...) {
      reportUncaught("unknown exception");
    }
    return {Response{500, {}, {}}, true};
  }

  // A connection keeps only small buffers between requests: the parser goes (its body was moved
  // into the request) and a read buffer grown by a large body is given back.
  void releaseReadMemory() {
    parser_.reset();
    if (buffer_.capacity() > kRetainedReadBuffer) buffer_.shrink_to_fit();
  }

  void reportUncaught(std::string_view what) const {
    std::string line =
        "处理来自 " + peerIp_ + " 的请求时发生未捕获的异常: " + std::string(what) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }

  void write(Response response, bool keepAlive, unsigned version, bool isHead) {
    int status = response.status == 0 ? 200 : response.status;
    if (status < 100 || status > 999) status = 500;  // not a status a client could read
    res_ = {};
    res_.version(version);
    res_.result(static_cast<unsigned>(status));
    for (auto& [name, value] : response.headers) {
      // A line break in a value would start a header of its own.
      std::replace_if(
          value.begin(), value.end(), [](char ch) { return ch == '\r' || ch == '\n'; }, ' ');
      res_.insert(name, value);
    }
    if (res_.find(http::field::date) == res_.end()) res_.set(http::field::date, HttpDate());
    if (StatusHasNoBody(status)) {
      res_.erase(http::field::content_length);
    } else {
      res_.content_length(response.body.size());
      if (!isHead) res_.body() = std::move(response.body);
    }
    const bool closeAfter = !keepAlive || state_.shuttingDown;
    res_.keep_alive(!closeAfter);
    http::async_write(socket_, res_,
                      [self = shared_from_this(), closeAfter](beast::error_code ec, std::size_t) {
                        self->res_ = {};  // the answer's body is not kept while idle
                        if (ec || closeAfter) return self->close();
                        self->awaitRequest(false);
                      });
  }

  // An answer to a request that could not be read; the rest of what the client sends is
  // drained for a moment so that closing does not reset the connection before it reads this.
  void writeError(int status, std::string_view text) {
    enter(Stage::Lingering);
    parser_.reset();
    res_ = {};
    res_.version(11);
    res_.result(static_cast<unsigned>(status));
    res_.set(http::field::content_type, "text/plain; charset=utf-8");
    res_.set(http::field::date, HttpDate());
    res_.body() = std::string(text);
    res_.content_length(text.size());
    res_.keep_alive(false);
    // Writing the answer and draining both end within the read deadline already running.
    http::async_write(socket_, res_,
                      [self = shared_from_this()](beast::error_code ec, std::size_t) {
                        if (ec || self->state_.shuttingDown) return self->close();
                        beast::error_code ignored;
                        self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                        self->armDeadline(kLinger);
                        self->drain();
                      });
  }

  void drain() {
    socket_.async_read_some(asio::buffer(drainBuffer_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec || self->closed_) return self->close();
                              self->drain();
                            });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    clearDeadline();
    deadline_.cancel();  // its wait holds the session
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    socket_.close(ec);
    state_.deregisterSession(id_);
  }

  State& state_;
  tcp::socket socket_;  // its executor is the context (one thread) serving this connection
  std::uint64_t id_;
  std::string peerIp_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> res_;
  static constexpr auto kNoDeadline = std::chrono::steady_clock::time_point::max();
  asio::steady_timer deadline_;
  std::chrono::steady_clock::time_point deadlineAt_ = kNoDeadline;
  std::chrono::steady_clock::time_point timerAt_{};
  bool timerPending_ = false;
  std::uint64_t timerGeneration_ = 0;
  std::array<char, 4096> drainBuffer_{};
  std::atomic<Stage> stage_{Stage::Idle};
  std::atomic<std::int64_t> stageSince_{Now()};
  std::atomic<bool> evicted_{false};
  bool closed_ = false;
};

// "listen tcp :8080: bind: address already in use"
base::Error ListenError(const State& state, std::string_view op, const beast::error_code& ec) {
  std::string host = state.options.address;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  std::string message = ec.message();
  if (!message.empty() && message[0] >= 'A' && message[0] <= 'Z') message[0] += 'a' - 'A';
  return base::Fail("listen tcp " + host + ":" + std::to_string(state.options.port) + ": " +
                    std::string(op) + ": " + message);
}

// At the connection limit, picks the connection to give up for a new one: the one idle the
// longest, else the one reading a request the longest; a connection running a request is never
// cut. False when every connection is busy (the new one is refused). Called with state.mu held;
// the sessions it looked at go into `held`, to be released only after the lock (the last
// reference ends a session, which takes the lock).
bool MakeRoom(State& state, std::vector<std::shared_ptr<Session>>& held) {
  if (state.sessions.size() < state.options.maxConnections) return true;
  held.reserve(state.sessions.size());
  std::size_t live = 0;
  Session* victim = nullptr;
  std::pair<bool, std::int64_t> victimRank{};
  for (const auto& [id, weak] : state.sessions) {
    Session* session = held.emplace_back(weak.lock()).get();
    if (session == nullptr || session->evicted()) continue;
    ++live;
    const auto stage = session->stage();
    if (stage != Session::Stage::Busy) {
      const std::pair rank{stage == Session::Stage::Reading, session->stageSince()};
      if (victim == nullptr || rank < victimRank) {
        victim = session;
        victimRank = rank;
      }
    }
  }
  if (live < state.options.maxConnections) return true;
  if (victim == nullptr || !victim->markEvicted()) return false;
  victim->evict();
  return true;
}

void Accept(State& state) {
  state.acceptor->async_accept(
      state.nextContext(), [&state](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted || state.shuttingDown) {
          beast::error_code ignored;
          socket.close(ignored);
          return;
        }
        if (ec) {
          // Out of descriptors and the like: try again shortly instead of spinning.
          auto timer = std::make_shared<asio::steady_timer>(state.acceptor->get_executor(),
                                                            std::chrono::milliseconds(50));
          timer->async_wait([&state, timer](beast::error_code) {
            if (!state.shuttingDown) Accept(state);
          });
          return;
        }
        std::shared_ptr<Session> session;
        std::vector<std::shared_ptr<Session>> held;  // released after the lock, see MakeRoom
        bool admitted = false;
        {
          const std::lock_guard lock(state.mu);
          admitted = MakeRoom(state, held);
          if (admitted) {
            const std::uint64_t id = state.nextSessionId++;
            session = std::make_shared<Session>(state, std::move(socket), id);
            state.sessions.emplace(id, session);
          }
        }
        held.clear();
        if (!admitted) {
          beast::error_code ignored;
          socket.close(ignored);
          return Accept(state);
        }
        session->start();
        Accept(state);
      });
}

// glibc raises its mmap threshold to the size of each large block freed, up to 32 MiB; after a
// few large bodies, later ones come from the heaps of the worker threads, which keep the memory
// when they are freed. A fixed threshold keeps every body-sized block in its own mapping, given
// back to the system as soon as the request is done.
void ReturnLargeBuffersToTheSystem() {
#ifdef __GLIBC__
  static std::once_flag once;
  std::call_once(once, [] { mallopt(M_MMAP_THRESHOLD, 128 * 1024); });
#endif
}

}  // namespace server_detail

struct Server::Impl : server_detail::State {
  using State::State;
};

Server::Server(Engine& engine, ServerOptions options)
    : impl_(std::make_unique<Impl>(engine, std::move(options))) {
  server_detail::ReturnLargeBuffersToTheSystem();
}

Server::~Server() {
  auto& s = *impl_;
  std::unique_lock lock(s.mu);
  if (!s.serving) return;
  // Serving was not shut down: stop it hard and wait until listenAndServe has returned.
  s.destroying = true;
  s.shuttingDown = true;
  s.cv.notify_all();
  s.cv.wait(lock, [&] { return !s.serving; });
}

base::Status Server::listenAndServe() {
  auto& s = *impl_;
  {
    const std::lock_guard lock(s.mu);
    // A shutdown that came first ends serving before it began, as quietly as a later one.
    if (s.shutdownCalled) {
      s.phase = Impl::Phase::Done;
      s.cv.notify_all();
      return {};
    }
    if (s.phase != Impl::Phase::NotStarted) return base::Fail("http: Server already started");
  }
  const auto fail = [&](base::Error error) -> base::Status {
    const std::lock_guard lock(s.mu);
    s.phase = Impl::Phase::Failed;
    s.cv.notify_all();
    return error;
  };

  if (s.options.port < 0 || s.options.port > 65535)
    return fail(
        base::Fail("listen tcp: address " + std::to_string(s.options.port) + ": invalid port"));
  // The empty address means every interface, IPv6 and IPv4 alike where the system allows.
  beast::error_code ec;
  std::vector<tcp::endpoint> candidates;
  const auto port = static_cast<unsigned short>(s.options.port);
  if (s.options.address.empty()) {
    candidates = {tcp::endpoint(tcp::v6(), port), tcp::endpoint(tcp::v4(), port)};
  } else {
    const auto address = asio::ip::make_address(s.options.address, ec);
    if (!ec) {
      candidates.emplace_back(address, port);
    } else {
      tcp::resolver resolver(*s.contexts.front());
      const auto results = resolver.resolve(s.options.address, std::to_string(port), ec);
      if (ec) return fail(ListenError(s, "lookup", ec));
      for (const auto& r : results) candidates.push_back(r.endpoint());
    }
  }

  tcp::acceptor acceptor(*s.contexts.front());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto& endpoint = candidates[i];
    const bool lastCandidate = i + 1 == candidates.size();
    acceptor.open(endpoint.protocol(), ec);
    if (ec) {
      if (lastCandidate) return fail(ListenError(s, "socket", ec));
      continue;
    }
    acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (endpoint.address().is_v6() && s.options.address.empty())
      acceptor.set_option(asio::ip::v6_only(false), ec);
    acceptor.bind(endpoint, ec);
    if (ec) {
      beast::error_code ignored;
      acceptor.close(ignored);
      // A bind failure is final (the port is taken); only a missing IPv6 stack falls back.
      if (lastCandidate || ec != asio::error::address_family_not_supported)
        return fail(ListenError(s, "bind", ec));
      continue;
    }
    acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail(ListenError(s, "listen", ec));
    break;
  }
  s.port = acceptor.local_endpoint(ec).port();
  s.acceptor.emplace(std::move(acceptor));

  {
    const std::lock_guard lock(s.mu);
    if (s.shutdownCalled) {
      // Shutdown arrived while binding and found nothing to stop: stop here instead of
      // serving on with nobody left to end it.
      s.acceptor.reset();
      s.phase = Impl::Phase::Done;
      s.cv.notify_all();
      return {};
    }
    s.phase = Impl::Phase::Listening;
    s.serving = true;
    s.cv.notify_all();
  }

  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  for (const auto& context : s.contexts) work.push_back(asio::make_work_guard(*context));
  asio::post(s.acceptor->get_executor(), [&s] { server_detail::Accept(s); });
  std::vector<std::thread> ioThreads;
  for (const auto& context : s.contexts)
    ioThreads.emplace_back([&context = *context] { context.run(); });

  {
    std::unique_lock lock(s.mu);
    s.cv.wait(lock, [&] { return s.drained || s.destroying; });
  }
  work.clear();
  for (const auto& context : s.contexts) context->stop();
  for (auto& t : ioThreads) t.join();
  s.workers.join();

  const std::lock_guard lock(s.mu);
  s.phase = Impl::Phase::Done;
  s.serving = false;
  s.cv.notify_all();
  return {};
}

base::Status Server::shutdown(std::chrono::milliseconds deadline) {
  auto& s = *impl_;
  const auto until = std::chrono::steady_clock::now() + deadline;
  std::vector<std::shared_ptr<server_detail::Session>> open;
  {
    const std::lock_guard lock(s.mu);
    s.shutdownCalled = true;
    if (!s.serving) return {};
    s.shuttingDown = true;
    for (const auto& [id, weak] : s.sessions)
      if (auto session = weak.lock()) open.push_back(std::move(session));
  }
  asio::post(s.acceptor->get_executor(), [&s] {
    beast::error_code ignored;
    s.acceptor->close(ignored);
  });
  for (const auto& session : open) session->closeUnlessBusy();
  open.clear();

  std::unique_lock lock(s.mu);
  if (!s.cv.wait_until(lock, until, [&] { return s.sessions.empty(); }))
    return base::Fail("context deadline exceeded");
  s.drained = true;
  s.cv.notify_all();
  return {};
}

int Server::boundPort() const {
  return impl_->port;
}

bool Server::waitListening(std::chrono::milliseconds timeout) {
  auto& s = *impl_;
  std::unique_lock lock(s.mu);
  s.cv.wait_for(lock, timeout, [&] { return s.phase != Impl::Phase::NotStarted; });
  return s.phase == Impl::Phase::Listening;
}

}  // namespace web
