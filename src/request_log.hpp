#pragma once
#include "web/context.hpp"

namespace app {

// One INFO line per request: method, path, status, elapsed time, client IP.
web::Handler requestLogMiddleware();

}  // namespace app
