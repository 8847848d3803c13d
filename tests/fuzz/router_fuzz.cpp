// The router behind the engine, with the application's route table (every "/api" route and the
// documentation's catch-all) and handlers that only name the route. Input: a method, one space,
// then the request target as sent. Serving never throws; an answer is a match, a trailing-slash
// redirect or the plain 404; a redirect stays on this site and leads to a route.
#include <boost/beast/core/string.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cache/redis.hpp"
#include "db/database.hpp"
#include "fuzz_check.hpp"
#include "routes.hpp"
#include "web/engine.hpp"

namespace {

// The application's routes, registered as main does (registration touches neither MariaDB nor
// Redis), each answered by a handler that names its pattern.
std::unique_ptr<web::Engine> AppRouteTable() {
  // Building the routes touches neither store: handles that never connect do.
  db::Options unopened;
  unopened.checkOnOpen = false;
  static const auto db = std::move(db::Database::Open(unopened)).value();
  static const auto redis = cache::Redis::Create({});
  web::Engine registry;
  auto api = registry.group("/api");
  const auto controllers = app::RegisterApi(api, *db, *redis);

  auto engine = std::make_unique<web::Engine>();
  const web::Handler namePattern = [](web::Context& c) { c.string(200, c.fullPath()); };
  engine->handle("GET", "/swagger/*any", namePattern);
  for (const auto& route : registry.routes()) engine->handle(route.method, route.path, namePattern);
  return engine;
}

web::Engine& Engine() {
  static const std::unique_ptr<web::Engine> engine = AppRouteTable();
  return *engine;
}

web::Response Serve(std::string method, std::string target) {
  return Engine().serve(web::Request{std::move(method), std::move(target), {}, "", "192.0.2.1"});
}

std::string LocationOf(const web::Response& r) {
  for (const auto& [name, value] : r.headers)
    if (boost::beast::iequals(name, "Location")) return value;
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto space = input.find(' ');
  if (space == std::string_view::npos) return 0;
  const std::string method(input.substr(0, space));
  const std::string target(input.substr(space + 1));

  const web::Response r = Serve(method, target);
  switch (r.status) {
    case 200:
      fuzz::Require(!r.body.empty(), "a match names its route");
      break;
    case 301:
    case 307: {
      const std::string location = LocationOf(r);
      fuzz::Require(location.starts_with('/') && !location.starts_with("//"),
                    "a redirect stays on this site");
      const web::Response followed = Serve(method, location);
      fuzz::Require(followed.status == 200, "a redirect leads to a route");
      break;
    }
    case 404:
      fuzz::Require(r.body == "404 page not found", "an unmatched request gets the plain 404");
      break;
    default:
      fuzz::Require(false, "an answer is a match, a redirect or the 404");
  }
  return 0;
}
