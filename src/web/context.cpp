/*
 * Holds one request and its response while handlers run over them. The constructor splits the
 * target into a decoded path for routing and a query string left encoded until a lookup. setRoute
 * then installs the handler chain and its parameters, and run starts it. Handlers share the
 * position in the chain, the keyed values and the response being built.
 */
#include "web/context.hpp"

#include <boost/beast/core/string.hpp>

#include "web/url.hpp"

namespace web {

namespace {
constexpr std::string_view kContentType = "Content-Type";
}  // namespace

Context::Context(Request request, std::string clientIp)
    : req_(std::move(request)), clientIp_(std::move(clientIp)) {
  const TargetParts target = SplitTarget(req_.target);
  // Routing sees the decoded path. A malformed escape, or a path that does not start with '/'
  // ("%2Fapi/x", only the decoding would make it one), is left as sent and matches no route.
  auto decoded = target.path.starts_with('/') ? PercentDecode(target.path, false) : std::nullopt;
  path_ = decoded ? std::move(*decoded) : std::string(target.path);
  query_ = std::string(target.query);
}

std::string Context::header(std::string_view name) const {
  // A field sent more than once yields its first value only.
  for (const auto& [key, value] : req_.headers)
    if (boost::beast::iequals(key, name)) return value;
  return {};
}

std::string Context::param(std::string_view name) const {
  for (const auto& [key, value] : params_)
    if (key == name) return value;
  return {};
}

std::string Context::query(std::string_view name, std::string_view def) const {
  auto value = QueryValue(query_, name);
  return value ? std::move(*value) : std::string(def);
}

// The pointer stays good while other keys are added, since map nodes do not move; setting the same
// key again changes the value behind it.
const std::any* Context::get(const std::string& key) const {
  const auto it = values_.find(key);
  return it == values_.end() ? nullptr : &it->second;
}

// The index moves on before the call, so a handler may call next itself: in a chain of three,
// handler 0 calling next runs 1 and 2, the index reaches 3 and the outer loop ends. A handler that
// returns without calling next does not stop the chain; only abort does, by pushing the index past
// any real size.
void Context::next() {
  if (!chain_) return;
  while (index_ < chain_->size()) {
    const std::size_t current = index_++;
    (*chain_)[current](*this);
  }
}

// Replaces the first match and keeps its spelling, so a field that must repeat cannot be built
// here.
void Context::setHeader(std::string_view name, std::string_view value) {
  for (auto& [key, existing] : resp_.headers) {
    if (boost::beast::iequals(key, name)) {
      existing = std::string(value);
      return;
    }
  }
  resp_.headers.emplace_back(std::string(name), std::string(value));
}

void Context::json(int code, std::string body) {
  data(code, "application/json; charset=utf-8", std::move(body));
}

void Context::string(int code, std::string_view text) {
  data(code, "text/plain; charset=utf-8", std::string(text));
}

void Context::data(int code, std::string_view contentType, std::string body) {
  status(code);
  setHeader(kContentType, contentType);
  resp_.body = std::move(body);
  written_ = true;
}

void Context::setRoute(HandlerChain chain, std::vector<std::pair<std::string, std::string>> params,
                       std::string fullPath) {
  // No route is passed, so route() gives null afterwards.
  setRoute(std::make_shared<const HandlerChain>(std::move(chain)), std::move(params),
           std::move(fullPath));
}

void Context::setRoute(std::shared_ptr<const HandlerChain> chain,
                       std::vector<std::pair<std::string, std::string>> params,
                       std::string fullPath, const RouteInfo* route) {
  chain_ = std::move(chain);
  params_ = std::move(params);
  fullPath_ = std::move(fullPath);
  route_ = route;
}

void Context::run() {
  // Also clears an earlier abort, which lives in the index.
  index_ = 0;
  next();
}

}  // namespace web
