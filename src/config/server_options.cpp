#include "config/server_options.hpp"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace config {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

web::ServerOptions ServerLimits(const ServerConfig& c) {
  web::ServerOptions opts;
  // The ranges were checked when the file was read, so these conversions cannot overflow.
  if (c.MaxBodyBytes > 0) opts.maxBodyBytes = static_cast<std::size_t>(c.MaxBodyBytes);
  if (c.ReadTimeout > 0) opts.readTimeout = std::chrono::seconds(c.ReadTimeout);
  if (c.IdleTimeout > 0) opts.idleTimeout = std::chrono::seconds(c.IdleTimeout);
  if (c.MaxConnections > 0) opts.maxConnections = static_cast<std::size_t>(c.MaxConnections);
  opts.ioThreads = c.IoThreads > 0 ? static_cast<int>(c.IoThreads) : DefaultIoThreads();
  opts.workerThreads = c.Workers > 0 ? static_cast<int>(c.Workers) : DefaultWorkers();
  return opts;
}

int DefaultIoThreads() {
  // Routes that never block are answered on the thread that read them: one per core lets them
  // use every core, more would only take turns.
  return UsableCores();
}

int DefaultWorkers() {
  // Each thread that finds no work sleeps, and every request then pays for waking one: with
  // the few cores this service usually gets, a pool just above the core count keeps the
  // threads busy (measured on 2 cores: 4 workers serve a guarded GET about 40 % faster than
  // 32). A request waiting on the database holds its worker, so there are never fewer than 4.
  return std::max(4, 2 * UsableCores());
}

}  // namespace config
