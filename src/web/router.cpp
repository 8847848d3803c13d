/*
 * Keeps one tree of path segments per method and looks up the route for a request path.
 * Registration splits a pattern and walks down the tree, creating nodes where needed, then stores
 * the route number on the last node. Lookup splits the path the same way and lets a recursive
 * match choose among the branches, collecting wildcard values as it descends.
 */
#include "web/router.hpp"

#include <stdexcept>

namespace web {

// One position in a path. The route is set only where a pattern ends, so "/a/b" alone leaves the
// node for "a" without one.
struct Router::Node {
  std::map<std::string, std::unique_ptr<Node>, std::less<>> fixed;
  std::unique_ptr<Node> param;
  std::string paramName;
  std::unique_ptr<Node> catchAll;
  std::string catchAllName;
  std::optional<std::size_t> route;
  std::string pattern;
};

namespace {

// "/a/b/" -> {"a", "b", ""}: a trailing slash is an empty last segment, "/" is {""}.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> out;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  while (true) {
    const auto slash = path.find('/');
    out.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return out;
}

[[noreturn]] void Conflict(std::string_view pattern, const std::string& why) {
  throw std::logic_error("route '" + std::string(pattern) + "': " + why);
}

}  // namespace

Router::Router() = default;
Router::~Router() = default;

void Router::add(std::string_view method, std::string_view pattern, std::size_t route) {
  if (pattern.empty() || pattern.front() != '/') Conflict(pattern, "path must begin with '/'");
  auto& root = trees_[std::string(method)];
  if (!root) root = std::make_unique<Node>();
  Node* node = root.get();
  const auto segments = Segments(pattern);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const std::string_view seg = segments[i];
    if (!seg.empty() && (seg.front() == ':' || seg.front() == '*')) {
      const std::string name(seg.substr(1));
      if (name.empty()) Conflict(pattern, "wildcards need a name");
      const bool isCatchAll = seg.front() == '*';
      if (isCatchAll && i + 1 != segments.size())
        Conflict(pattern, "a catch-all is only allowed at the end of the path");
      auto& child = isCatchAll ? node->catchAll : node->param;
      // A node holds a single name per wildcard kind, shared by the patterns passing through it:
      // after "/users/:id", adding "/users/:name/x" throws.
      auto& childName = isCatchAll ? node->catchAllName : node->paramName;
      if (!child) {
        child = std::make_unique<Node>();
        childName = name;
      } else if (childName != name) {
        Conflict(pattern, "'" + std::string(seg) + "' conflicts with the existing wildcard '" +
                              std::string(1, seg.front()) + childName + "'");
      }
      node = child.get();
    } else {
      auto& child = node->fixed[std::string(seg)];
      if (!child) child = std::make_unique<Node>();
      node = child.get();
    }
  }
  if (node->route) Conflict(pattern, "handlers are already registered for this method and path");
  node->route = route;
  node->pattern = std::string(pattern);
}

namespace {

// The node type is a template parameter because Router::Node is private and a free function cannot
// name it. On failure params is left as it was on entry.
template <typename NodeT>
const NodeT* Match(const NodeT& node, std::string_view path,
                   const std::vector<std::string_view>& segments, std::size_t i,
                   std::vector<std::pair<std::string, std::string>>& params) {
  if (i == segments.size()) return node.route ? &node : nullptr;
  const std::string_view seg = segments[i];
  // A failed fixed branch falls through to the wildcards: with "/a/b" and "/:x/c", the path "/a/c"
  // enters "a", fails at "c", then matches with x = "a".
  if (const auto it = node.fixed.find(seg); it != node.fixed.end()) {
    if (const NodeT* found = Match(*it->second, path, segments, i + 1, params)) return found;
  }
  // An empty segment never fills a parameter, so "/users/" does not match "/users/:id".
  if (node.param && !seg.empty()) {
    params.emplace_back(node.paramName, std::string(seg));
    if (const NodeT* found = Match(*node.param, path, segments, i + 1, params)) return found;
    params.pop_back();
  }
  // An empty segment is accepted here: "/swagger/" gives "/", while "/swagger" has no segment left
  // to match. The offset works because seg is a view into path.
  if (node.catchAll && node.catchAll->route) {
    // The rest of the path with its leading slash: "/swagger/*any" on "/swagger/a/b" -> "/a/b".
    const std::size_t from = static_cast<std::size_t>(seg.data() - path.data()) - 1;
    params.emplace_back(node.catchAllName, std::string(path.substr(from)));
    return node.catchAll.get();
  }
  return nullptr;
}

}  // namespace

std::optional<RouteMatch> Router::find(std::string_view method, std::string_view path) const {
  const auto tree = trees_.find(method);
  // The leading slash is required because the catch-all step reads the character before a segment.
  if (tree == trees_.end() || path.empty() || path.front() != '/') return std::nullopt;
  const auto segments = Segments(path);
  RouteMatch match;
  const Node* node = Match(*tree->second, path, segments, 0, match.params);
  if (node == nullptr) return std::nullopt;
  match.route = *node->route;
  // Points into the tree, so it stays valid only while the router lives.
  match.pattern = &node->pattern;
  return match;
}

}  // namespace web
