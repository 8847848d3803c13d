#pragma once
#include "web/context.hpp"

namespace middleware {

// Cross-origin headers for requests that carry an Origin; preflight OPTIONS ends here with 204.
web::Handler CorsMiddleware();

}  // namespace middleware
