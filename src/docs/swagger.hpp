#pragma once
// The API documentation: the description record, the Swagger 2.0 document built from the route
// table and the registered models, and the handler serving the UI and "doc.json".
#include <string>
#include <vector>

#include "web/context.hpp"
#include "web/route_doc.hpp"

namespace web {
class Engine;
}

namespace docs {

// What the document says of the API as a whole (its "info" block, host and base path).
struct ApiDocInfo {
  std::string Version;
  std::string Host;
  std::string BasePath;
  std::vector<std::string> Schemes;
  std::string Title;
  std::string Description;
  std::string InfoInstanceName;
  std::string LeftDelim;
  std::string RightDelim;
};

// The API's own facts, registered under the instance name "swagger".
const ApiDocInfo& SwaggerInfo();

// The Swagger 2.0 document for the routes under the base path that carry documentation.
std::string BuildSwaggerDoc(const ApiDocInfo& info, const std::vector<web::RouteInfo>& routes);

// Serves GET "/swagger/*any": index.html, the UI assets and doc.json (built once, on first use,
// from the engine's routes — all routes are registered before the server starts).
web::Handler SwaggerHandler(const web::Engine& engine);

}  // namespace docs
