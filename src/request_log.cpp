#include "request_log.hpp"

#include <chrono>

#include "common/logger.hpp"
#include "ops/health_routes.hpp"
#include "record/time.hpp"

namespace app {

web::Handler requestLogMiddleware() {
  return [](web::Context& c) {
    const auto start = std::chrono::steady_clock::now();
    const std::string path = c.path();
    const std::string method = c.method();
    c.next();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // A balancer probes every few seconds: successful probes stay out of the INFO log.
    const bool quiet = ops::IsProbePath(path) && c.statusCode() < 400;
    common::WriteLog(quiet ? common::Level::Debug : common::Level::Info,
                     fmt::format("{} {} {} {} {}", method, path, c.statusCode(),
                                 record::FormatDuration(elapsed), c.clientIp()));
  };
}

}  // namespace app
