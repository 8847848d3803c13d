#pragma once
// The route trees behind the engine: one per method, fixed segments over ":param" over
// "*catchall", with backtracking when a preferred branch fails further down.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

struct RouteMatch {
  std::size_t route = 0;  // the value given to add()
  std::vector<std::pair<std::string, std::string>> params;
  const std::string* pattern = nullptr;
};

class Router {
 public:
  Router();
  ~Router();
  Router(const Router&) = delete;
  Router& operator=(const Router&) = delete;

  // Registers `pattern` (starting with '/') for `method`. A duplicate route, a catch-all that
  // is not the last segment or two parameter names at one position throw std::logic_error.
  void add(std::string_view method, std::string_view pattern, std::size_t route);
  [[nodiscard]] std::optional<RouteMatch> find(std::string_view method,
                                               std::string_view path) const;

 private:
  struct Node;
  std::map<std::string, std::unique_ptr<Node>, std::less<>> trees_;
};

}  // namespace web
