#pragma once
// Routing: trees per method, fixed segments over ":param" over "*catchall"; global middleware,
// groups with their own middleware, trailing-slash redirects and the plain 404.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/context.hpp"
#include "web/route_doc.hpp"

namespace web {

class Engine;
class Route;

class RouterGroup {
 public:
  // A sub-group: its prefix joins this one's, its middleware runs after this one's.
  RouterGroup group(std::string_view relativePath, HandlerChain middleware = {});
  void use(Handler middleware);

  // Registers a route declared with its documentation (web/route_builder.hpp).
  void add(const Route& route);

  void handle(std::string_view method, std::string_view relativePath, Handler handler,
              RouteDoc doc = {});
  void GET(std::string_view p, Handler h, RouteDoc d = {}) {
    handle("GET", p, std::move(h), std::move(d));
  }
  void POST(std::string_view p, Handler h, RouteDoc d = {}) {
    handle("POST", p, std::move(h), std::move(d));
  }
  void PUT(std::string_view p, Handler h, RouteDoc d = {}) {
    handle("PUT", p, std::move(h), std::move(d));
  }
  void PATCH(std::string_view p, Handler h, RouteDoc d = {}) {
    handle("PATCH", p, std::move(h), std::move(d));
  }
  void DELETE(std::string_view p, Handler h, RouteDoc d = {}) {
    handle("DELETE", p, std::move(h), std::move(d));
  }

  [[nodiscard]] const std::string& basePath() const { return base_; }

 protected:
  RouterGroup(Engine* engine, std::string base, std::shared_ptr<HandlerChain> middleware)
      : engine_(engine), base_(std::move(base)), middleware_(std::move(middleware)) {}
  Engine* engine_;
  std::string base_;
  std::shared_ptr<HandlerChain> middleware_;
};

class Router;

// Whether a request whose client waits for "100 Continue" may send its body, judged on its
// method, target and header fields and the route it matched: false when the route's own guards
// would refuse it anyway. It may block (it asks the session store): the server calls it on the
// worker pool.
using ContinueScreen = std::function<bool(const Request&, const RouteInfo&)>;

struct EngineOptions {
  // Peers (IPs or CIDRs) whose X-Forwarded-For / X-Real-IP headers are believed.
  std::vector<std::string> trustedProxies;
};

class Engine : public RouterGroup {
 public:
  // Throws std::invalid_argument when a trusted proxy entry is neither an IP nor a CIDR.
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Global middleware: runs for every request, matched or not (after the redirect check). It
  // must not block: for an unmatched request it runs on an I/O thread (see mayBlock).
  // Middleware and routes are registered at start-up, before the first request is served.
  void useGlobal(Handler middleware);

  // Whether serving the request may block: true when it matches a route, whose handlers may
  // wait for a database, unless the route is declared `neverBlocks`, or `waitsOnlyInTheGuards`
  // and the wait screen finds the guards will not wait for this request. Otherwise (a redirect
  // or a 404) only the global middleware runs, which must never block, so the caller may serve
  // it on an I/O thread.
  [[nodiscard]] bool mayBlock(const Request& request) const;

  // True when the guards of a route will answer this request without waiting (its session is
  // remembered, no rate limit asks Redis). Set at start-up, before the first request is served.
  using WaitScreen = std::function<bool(const Request&, const RouteInfo&)>;
  void setWaitScreen(WaitScreen screen) { waitScreen_ = std::move(screen); }

  // Set at start-up, before the first request is served.
  void setContinueScreen(ContinueScreen screen) { continueScreen_ = std::move(screen); }
  [[nodiscard]] bool screensContinue() const { return static_cast<bool>(continueScreen_); }
  // Answers GET and HEAD requests that match no route and no redirect, after the global
  // middleware (static files of a single-page app). Like the global middleware it must not
  // block; a request it leaves unwritten gets the plain 404. Set at start-up.
  void setFallback(Handler fallback);
  // The screen's verdict for a request of headers only; true for one no route matches (its 404
  // does not depend on the body either way) or without a screen.
  [[nodiscard]] bool mayContinue(const Request& headers) const;

  // Serves one request through redirect check, global middleware and the route chain.
  // Exceptions from handlers propagate (the recovery middleware catches them).
  Response serve(Request request);

  // Every registered route with its documentation, in registration order.
  [[nodiscard]] const std::vector<RouteInfo>& routes() const { return routes_; }

  // The client IP of a request: the peer, or a forwarded address when the peer is trusted.
  [[nodiscard]] std::string clientIp(const Request& request) const;
  // Whether the request's TCP peer is one of the trusted proxies.
  [[nodiscard]] bool trustsPeer(const Request& request) const;

 private:
  friend class RouterGroup;
  void addRoute(std::string method, std::string fullPath, HandlerChain chain, RouteDoc doc);
  // The route a request matches, found as serving finds it; null for none.
  [[nodiscard]] const RouteInfo* routeOf(const Request& request) const;
  // Joins the global middleware to every route chain, once, when serving starts.
  void freeze();

  EngineOptions options_;
  ContinueScreen continueScreen_;
  Handler fallback_;
  WaitScreen waitScreen_;
  HandlerChain global_;
  std::unique_ptr<Router> router_;
  std::vector<RouteInfo> routes_;
  struct TrustedNets;
  std::unique_ptr<TrustedNets> trusted_;
  struct Chains;
  std::unique_ptr<Chains> chains_;
};

}  // namespace web
