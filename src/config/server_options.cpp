#include "config/server_options.hpp"

#include <chrono>

namespace config {

web::ServerOptions ServerLimits(const ServerConfig& c) {
  web::ServerOptions opts;
  // The ranges were checked when the file was read, so these conversions cannot overflow.
  if (c.MaxBodyBytes > 0) opts.maxBodyBytes = static_cast<std::size_t>(c.MaxBodyBytes);
  if (c.ReadTimeout > 0) opts.readTimeout = std::chrono::seconds(c.ReadTimeout);
  if (c.IdleTimeout > 0) opts.idleTimeout = std::chrono::seconds(c.IdleTimeout);
  if (c.MaxConnections > 0) opts.maxConnections = static_cast<std::size_t>(c.MaxConnections);
  return opts;
}

}  // namespace config
