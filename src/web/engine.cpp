#include "web/engine.hpp"

#include <boost/beast/core/string.hpp>

#include <atomic>
#include <mutex>
#include <stdexcept>

#include "base/html.hpp"
#include "web/ip_address.hpp"
#include "web/route_builder.hpp"
#include "web/router.hpp"
#include "web/url.hpp"

namespace web {

namespace {

constexpr std::string_view kNotFoundBody = "404 page not found";

// Joins a group prefix and a relative path: slashes collapsed, a trailing slash of the
// relative path kept ("/api" + "/user/score/" -> "/api/user/score/").
std::string JoinPaths(std::string_view base, std::string_view relative) {
  if (relative.empty()) return std::string(base);
  std::string joined(base);
  joined += '/';
  joined += relative;
  std::string out;
  out.reserve(joined.size());
  for (const char c : joined)
    if (c != '/' || out.empty() || out.back() != '/') out.push_back(c);
  if (out.size() > 1 && out.back() == '/' && relative.back() != '/') out.pop_back();
  return out;
}

}  // namespace

// ---- groups ----

RouterGroup RouterGroup::group(std::string_view relativePath, HandlerChain middleware) {
  auto chain = std::make_shared<HandlerChain>(*middleware_);
  for (auto& h : middleware) chain->push_back(std::move(h));
  return RouterGroup(engine_, JoinPaths(base_, relativePath), std::move(chain));
}

void RouterGroup::use(Handler middleware) {
  middleware_->push_back(std::move(middleware));
}

void RouterGroup::add(const Route& route) {
  if (!route.handler())
    throw std::logic_error("route " + route.method() + " " + route.pattern() + ": no handler");
  handle(route.method(), route.pattern(), route.handler(), route.routeDoc());
}

void RouterGroup::handle(std::string_view method, std::string_view relativePath, Handler handler,
                         RouteDoc doc) {
  HandlerChain chain = *middleware_;
  chain.push_back(std::move(handler));
  engine_->addRoute(std::string(method), JoinPaths(base_, relativePath), std::move(chain),
                    std::move(doc));
}

// ---- engine ----

struct Engine::TrustedNets {
  std::vector<IpNetwork> nets;
  [[nodiscard]] bool contains(const boost::asio::ip::address& address) const {
    for (const auto& net : nets)
      if (net.contains(address)) return true;
    return false;
  }
};

struct Engine::Chains {
  std::vector<HandlerChain> own;  // group middleware + handler, per route
  std::vector<std::shared_ptr<const HandlerChain>> full;
  std::shared_ptr<const HandlerChain> unmatched;
  std::shared_ptr<const HandlerChain> fallback;  // unmatched GET/HEAD; null without a fallback
  std::once_flag once;
  std::atomic<bool> frozen{false};
};

Engine::Engine(EngineOptions options)
    : RouterGroup(this, "/", std::make_shared<HandlerChain>()),
      options_(std::move(options)),
      router_(std::make_unique<Router>()),
      trusted_(std::make_unique<TrustedNets>()),
      chains_(std::make_unique<Chains>()) {
  for (const auto& entry : options_.trustedProxies) {
    auto net = IpNetwork::Parse(entry);
    if (!net) throw std::invalid_argument("invalid trusted proxy \"" + entry + "\"");
    trusted_->nets.push_back(*net);
  }
}

Engine::~Engine() = default;

void Engine::useGlobal(Handler middleware) {
  if (chains_->frozen) throw std::logic_error("global middleware added after serving started");
  global_.push_back(std::move(middleware));
}

void Engine::setFallback(Handler fallback) {
  if (chains_->frozen) throw std::logic_error("fallback set after serving started");
  fallback_ = std::move(fallback);
}

void Engine::addRoute(std::string method, std::string fullPath, HandlerChain chain, RouteDoc doc) {
  if (chains_->frozen) throw std::logic_error("route " + fullPath + " added after serving started");
  router_->add(method, fullPath, chains_->own.size());
  chains_->own.push_back(std::move(chain));
  routes_.push_back(RouteInfo{std::move(method), std::move(fullPath), std::move(doc)});
}

void Engine::freeze() {
  std::call_once(chains_->once, [this] {
    for (const auto& own : chains_->own) {
      HandlerChain full = global_;
      full.insert(full.end(), own.begin(), own.end());
      chains_->full.push_back(std::make_shared<const HandlerChain>(std::move(full)));
    }
    chains_->unmatched = std::make_shared<const HandlerChain>(global_);
    if (fallback_) {
      HandlerChain withFallback = global_;
      withFallback.push_back(fallback_);
      chains_->fallback = std::make_shared<const HandlerChain>(std::move(withFallback));
    }
    chains_->frozen = true;
  });
}

namespace {

// HEAD is answered as GET where no route names HEAD itself (the server leaves the body out).
template <typename Router>
auto FindRoute(const Router& router, std::string_view method, std::string_view path) {
  auto match = router.find(method, path);
  if (!match && method == "HEAD") match = router.find("GET", path);
  return match;
}

}  // namespace

const RouteInfo* Engine::routeOf(const Request& request) const {
  // The path as Context decodes it for routing.
  const TargetParts target = SplitTarget(request.target);
  const auto decoded =
      target.path.starts_with('/') ? PercentDecode(target.path, false) : std::nullopt;
  const auto match =
      FindRoute(*router_, request.method, decoded ? std::string_view(*decoded) : target.path);
  return match ? &routes_[match->route] : nullptr;
}

bool Engine::mayBlock(const Request& request) const {
  const RouteInfo* route = routeOf(request);
  if (route == nullptr || route->doc.neverBlocks) return false;
  return !(route->doc.waitsOnlyInTheGuards && waitScreen_ && waitScreen_(request, *route));
}

bool Engine::mayContinue(const Request& headers) const {
  if (!continueScreen_) return true;
  const RouteInfo* route = routeOf(headers);
  return route == nullptr || continueScreen_(headers, *route);
}

Response Engine::serve(Request request) {
  freeze();
  std::string ip = clientIp(request);
  Context c(std::move(request), std::move(ip));

  if (auto match = FindRoute(*router_, c.method(), c.path())) {
    c.setRoute(chains_->full[match->route], std::move(match->params), *match->pattern,
               &routes_[match->route]);
    c.run();
    return std::move(c.response());
  }

  // A path that lacks or has one final slash too many goes to the route of the same method,
  // before any middleware (so neither logged nor given CORS headers).
  const std::string& path = c.path();
  if (path != "/") {
    const bool hasSlash = path.back() == '/';
    const std::string alternate = hasSlash ? path.substr(0, path.size() - 1) : path + "/";
    if (FindRoute(*router_, c.method(), alternate)) {
      // Built from the path as sent, so its escapes reach the client unchanged.
      const TargetParts target = SplitTarget(c.request().target);
      std::string location =
          hasSlash ? std::string(DropLastCharacter(target.path)) : std::string(target.path) + "/";
      if (!target.query.empty()) location += "?" + std::string(target.query);
      Response r;
      const bool isGet = c.method() == "GET";
      r.status = isGet ? 301 : 307;
      r.headers.emplace_back("Location", location);
      if (isGet) {
        r.headers.emplace_back("Content-Type", "text/html; charset=utf-8");
        r.body = "<a href=\"" + base::EscapeHtml(location) + "\">Moved Permanently</a>.\n\n";
      }
      return r;
    }
  }

  // Unmatched: the global middleware sees the 404 (the request log records it), then the
  // plain answer unless a middleware or the fallback wrote its own (a preflight's 204, a file).
  const bool reading = c.method() == "GET" || c.method() == "HEAD";
  c.setRoute(reading && chains_->fallback ? chains_->fallback : chains_->unmatched, {}, {});
  c.status(404);
  c.run();
  if (!c.written() && c.statusCode() == 404) c.string(404, kNotFoundBody);
  return std::move(c.response());
}

namespace {

// The address a forwarding header names: walked from the right (each proxy appends the
// address it saw), skipping trusted proxies; the first untrusted one is the client, the
// leftmost when all are trusted. nullopt when the header is absent or holds a non-address.
template <typename IsTrusted>
std::optional<std::string> ForwardedClient(std::string_view header, const IsTrusted& isTrusted) {
  if (header.empty()) return std::nullopt;
  std::vector<std::string_view> items;
  while (true) {
    const auto comma = header.find(',');
    items.push_back(header.substr(0, comma));
    if (comma == std::string_view::npos) break;
    header.remove_prefix(comma + 1);
  }
  for (std::size_t i = items.size(); i-- > 0;) {
    std::string_view item = items[i];
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    const auto address = ParseIp(item);
    if (!address) return std::nullopt;
    if (i == 0 || !isTrusted(*address)) return address->to_string();
  }
  return std::nullopt;
}

}  // namespace

bool Engine::trustsPeer(const Request& request) const {
  const auto peer = ParseIp(request.peerIp);
  return peer && trusted_->contains(*peer);
}

std::string Engine::clientIp(const Request& request) const {
  const auto peer = ParseIp(request.peerIp);
  if (!peer) return request.peerIp;
  if (trusted_->nets.empty() || !trusted_->contains(*peer)) return peer->to_string();

  const auto isTrusted = [this](const boost::asio::ip::address& a) {
    return trusted_->contains(a);
  };
  // Several X-Forwarded-For lines read as one list, in order.
  std::string forwardedFor;
  std::string realIp;
  for (const auto& [name, value] : request.headers) {
    if (boost::beast::iequals(name, "X-Forwarded-For")) {
      if (!forwardedFor.empty()) forwardedFor += ',';
      forwardedFor += value;
    } else if (realIp.empty() && boost::beast::iequals(name, "X-Real-IP")) {
      realIp = value;
    }
  }
  if (auto ip = ForwardedClient(forwardedFor, isTrusted)) return *ip;
  if (auto ip = ForwardedClient(realIp, isTrusted)) return *ip;
  return peer->to_string();
}

}  // namespace web
