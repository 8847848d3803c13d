#include "request_log.hpp"

#include <chrono>

#include "common/logger.hpp"
#include "record/time.hpp"

namespace app {

web::Handler requestLogMiddleware() {
  return [](web::Context& c) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = c.path();
    const std::string method = c.method();
    c.next();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    common::Info("{} {} {} {} {}", method, path, c.statusCode(), record::FormatDuration(elapsed),
                 c.clientIp());
  };
}

}  // namespace app
