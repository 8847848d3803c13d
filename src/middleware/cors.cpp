#include "middleware/cors.hpp"

namespace middleware {

web::Handler CorsMiddleware() {
  return [](web::Context& c) {
    const std::string origin = c.header("Origin");
    if (!origin.empty()) {
      c.setHeader("Access-Control-Allow-Origin", origin);
      c.setHeader("Access-Control-Allow-Methods", "POST, GET, OPTIONS, PUT, DELETE, UPDATE");
      c.setHeader("Access-Control-Allow-Headers",
                  "Origin, X-Requested-With, Content-Type, Accept, Authorization, X-App-Sign");
      c.setHeader("Access-Control-Expose-Headers",
                  "Content-Length, Access-Control-Allow-Origin, Access-Control-Allow-Headers, "
                  "Cache-Control, Content-Language, Content-Type");
      c.setHeader("Access-Control-Allow-Credentials", "true");
    }
    if (c.method() == "OPTIONS") {
      c.abortWithStatus(204);
      return;
    }
    c.next();
  };
}

}  // namespace middleware
