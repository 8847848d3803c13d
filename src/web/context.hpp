#pragma once
// Per-request context handed along the middleware chain.
#include <any>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/request.hpp"

namespace web {

class Context;
struct RouteInfo;
using Handler = std::function<void(Context&)>;
using HandlerChain = std::vector<Handler>;

class Context {
 public:
  Context(Request request, std::string clientIp);

  // ---- request ----
  [[nodiscard]] const std::string& method() const { return req_.method; }
  [[nodiscard]] const std::string& path() const { return path_; }  // without query string
  [[nodiscard]] const std::string& rawQuery() const { return query_; }
  [[nodiscard]] const std::string& body() const { return req_.body; }
  [[nodiscard]] const std::string& clientIp() const { return clientIp_; }
  // Empty when absent.
  [[nodiscard]] std::string header(std::string_view name) const;
  // Path parameter (":id", "*any"); empty when absent.
  [[nodiscard]] std::string param(std::string_view name) const;
  // Query parameter, URL-decoded; `def` when the key is absent.
  [[nodiscard]] std::string query(std::string_view name, std::string_view def = {}) const;
  // The route pattern that matched ("/api/sys-users/:id"), empty for unmatched requests.
  [[nodiscard]] const std::string& fullPath() const { return fullPath_; }
  // The matched route with its declaration (whether it needs a login...); nullptr when none.
  [[nodiscard]] const RouteInfo* route() const { return route_; }

  // ---- per-request values ----
  void set(const std::string& key, std::any value) { values_[key] = std::move(value); }
  [[nodiscard]] const std::any* get(const std::string& key) const;

  // ---- chain ----
  // Runs the remaining handlers, then returns to the caller.
  void next();
  // Stops the chain: handlers after the current one do not run.
  void abort() { index_ = kAborted; }
  [[nodiscard]] bool isAborted() const { return index_ >= kAborted; }

  // ---- response ----
  void status(int code) { resp_.status = code; }
  // The status written so far; 200 when nothing set one.
  [[nodiscard]] int statusCode() const { return resp_.status == 0 ? 200 : resp_.status; }
  void setHeader(std::string_view name, std::string_view value);
  // Writes a JSON body (already serialised) with the status.
  void json(int code, std::string body);
  void string(int code, std::string_view text);  // text/plain; charset=utf-8
  void data(int code, std::string_view contentType, std::string body);
  void abortWithStatus(int code) {
    status(code);
    written_ = true;  // the status alone is the answer
    abort();
  }
  // Whether an answer (body or a final status) has been written.
  [[nodiscard]] bool written() const { return written_; }

  // ---- framework internals ----
  void setRoute(HandlerChain chain, std::vector<std::pair<std::string, std::string>> params,
                std::string fullPath);
  // The same with a chain shared between requests (the engine's prebuilt route chains) and the
  // route's entry of the engine's table, which outlives the request.
  void setRoute(std::shared_ptr<const HandlerChain> chain,
                std::vector<std::pair<std::string, std::string>> params, std::string fullPath,
                const RouteInfo* route = nullptr);
  void run();  // starts the chain at its first handler
  Response& response() { return resp_; }
  [[nodiscard]] const Request& request() const { return req_; }

 private:
  static constexpr std::size_t kAborted = static_cast<std::size_t>(1) << 30;
  Request req_;
  std::string path_;
  std::string query_;
  std::string clientIp_;
  std::string fullPath_;
  const RouteInfo* route_ = nullptr;
  std::vector<std::pair<std::string, std::string>> params_;
  std::map<std::string, std::any, std::less<>> values_;
  std::shared_ptr<const HandlerChain> chain_;
  std::size_t index_ = 0;
  Response resp_;
  bool written_ = false;
};

}  // namespace web
